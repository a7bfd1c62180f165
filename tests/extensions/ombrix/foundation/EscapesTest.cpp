// What a function may do with a pointer parameter and still have it suggested
// const: copies that leave the function with write access let the pointee
// escape, however they are formed; a member function may still write its
// `mutable` members and use the pointers it holds.
#include <gtest/gtest.h>

#include "cfg/expr/ExpressionManager.h"
#include "cfg/expr/Operator.h"
#include "cfg/symbol/ConstFacts.h"
#include "cfg/symbol/SymbolManager.h"
#include "tests/extensions/ombrix/foundation/ConstCheckerHost.h"
#include "tests/extensions/ombrix/foundation/ConstMessages.h"

namespace Qor::Ombrix::Testing {
namespace {

using IR::Operator;
using namespace ConstReports;

// Builds `*pointer` as a Dereference unary; the result type is not inferred here, so each caller
// passes the pointee type itself.
IR::Expression* Deref(FunctionBuilder& b, IR::Expression* pointer, IR::Type* type) {
    return b.Unary(Operator::Dereference, pointer, type);
}

// Adds an unannotated int* parameter named `name` and returns its symbol, the subject whose
// verdict each case checks.
IR::Symbol* IntPointer(ConstFunction& f, std::string_view name) {
    return f.Param(name, f.Body().PointerTo(f.Body().Int()));
}

// `#return# = value` for a return variable of `type`.
void Return(FunctionBuilder& b, IR::Type* type, IR::Expression* value) {
    // The return variable is asked for anew on each call and tied to the graph's own symbol; a
    // case that calls Return twice, as the &p->m one does, writes two return assignments in one
    // body.
    IR::Symbol* result = b.Expressions().GetLocalSymbolManager()->MakeVariable(
        "#return#", IR::SymbolKind::Return, type, b.Graph().GetSymbol());
    b.Statement(b.Assign(b.Sym(result), value));
}

// A class S { int m; S* next; } for member cases.
struct Node {
    IR::Type* type;
    IR::Symbol* m;
    IR::Symbol* next;
};
// Each call makes a fresh class S in the builder, so every case that needs members gets its own
// type; `next` points back to S, which lets a case reach a second S object through a pointer held
// in the first.
Node MakeNode(FunctionBuilder& b) {
    IR::Type* s = b.Class("S");
    return Node{s, b.Field(s, "m", b.Int()), b.Field(s, "next", b.PointerTo(s))};
}

// Each entry names a case, builds one function body, and returns the reports that case should
// yield; an empty list means the pointer parameter escaped with write access and is not suggested
// const.
TEST(EscapesTest, CopiesThatLeaveTheFunction) {
    ConstCheckerHost host;
    ASSERT_TRUE(host.IsReady());
    ExpectConstReports(
        host,
        {
            {"return *p as a reference",
             [](ConstFunction& f) {
                 FunctionBuilder& b = f.Body();
                 IR::Symbol* p = IntPointer(f, "p");
                 // Binding *p to int& hands the caller write access to the pointee, so p escapes
                 // and no report is expected.
                 IR::Type* reference = b.ReferenceTo(b.Int());
                 Return(b, reference,
                        b.Unary(Operator::ImplicitCast, Deref(b, b.Sym(p), b.Int()), reference));
                 return std::vector<Report>{};
             }},
            {"return *p as a reference to const",
             [](ConstFunction& f) {
                 FunctionBuilder& b = f.Body();
                 IR::Symbol* p = IntPointer(f, "p");
                 // Only the reference type differs from the case above: through a reference to
                 // const the caller can only read, so p is still suggested const.
                 IR::Type* reference = b.ReferenceTo(b.ConstOf(b.Int()));
                 Return(b, reference,
                        b.Unary(Operator::ImplicitCast, Deref(b, b.Sym(p), b.Int()), reference));
                 return std::vector{CouldBeConst(u"p")};
             }},
            {"return c ? p : r",
             [](ConstFunction& f) {
                 FunctionBuilder& b = f.Body();
                 IR::Symbol* c = f.Param("c", b.Int());
                 IR::Symbol* p = IntPointer(f, "p");
                 IR::Symbol* r = IntPointer(f, "r");
                 // Either branch may be the returned int*, so both p and r escape and neither is
                 // reported; SetType gives the conditional its pointer type explicitly.
                 Return(b, b.PointerTo(b.Int()),
                        b.Expressions().SetType(
                            b.Expressions().MakeQuestion(b.Sym(c), b.Sym(p), b.Sym(r)),
                            b.PointerTo(b.Int())));
                 return std::vector<Report>{};
             }},
            {"return p + 1",
             [](ConstFunction& f) {
                 FunctionBuilder& b = f.Body();
                 IR::Symbol* p = IntPointer(f, "p");
                 // p + 1 still points into p's pointee, so pointer arithmetic is an escape just as
                 // returning p would be.
                 Return(b, b.PointerTo(b.Int()),
                        b.Binary(Operator::Plus, b.Sym(p), b.Const(1), b.PointerTo(b.Int())));
                 return std::vector<Report>{};
             }},
            {"return &p->m, and the same through a reinterpret_cast",
             [](ConstFunction& f) {
                 FunctionBuilder& b = f.Body();
                 Node node = MakeNode(b);
                 IR::Symbol* p = f.Param("p", b.PointerTo(node.type));
                 IR::Symbol* r = f.Param("r", b.PointerTo(node.type));
                 // &p->m is an int* into *p; r's copy is reinterpreted as double* and still grants
                 // write access, so neither parameter is reported.
                 Return(b, b.PointerTo(b.Int()),
                        b.AddressOf(b.Member(Operator::Arrow, b.Sym(p), node.m)));
                 Return(b, b.PointerTo(b.Double()),
                        b.Unary(Operator::ReinterpretCast,
                                b.AddressOf(b.Member(Operator::Arrow, b.Sym(r), node.m)),
                                b.PointerTo(b.Double())));
                 return std::vector<Report>{};
             }},
            {"return p->next copies a pointer held in *p, not p",
             [](ConstFunction& f) {
                 FunctionBuilder& b = f.Body();
                 Node node = MakeNode(b);
                 IR::Symbol* p = f.Param("p", b.PointerTo(node.type));
                 // The value read from p->next is a pointer to some other S; *p itself is only
                 // read, so p alone is suggested const.
                 Return(b, b.PointerTo(node.type), b.Member(Operator::Arrow, b.Sym(p), node.next));
                 return std::vector{CouldBeConst(u"p")};
             }},
            {"p put in an aggregate on a local",
             [](ConstFunction& f) {
                 FunctionBuilder& b = f.Body();
                 IR::Type* box = b.Class("Box");
                 b.Field(box, "p", b.PointerTo(b.Int()));
                 IR::Symbol* p = IntPointer(f, "p");
                 // Placing p in the pointer field of a local Box counts as an escape: the expected
                 // list is empty although the local never leaves the function.
                 IR::Symbol* local = b.Local("box", box);
                 IR::Expression* members[] = {b.Sym(p)};
                 b.Statement(b.Assign(b.Sym(local), b.Expressions().MakeStructInit(members, box)));
                 return std::vector<Report>{};
             }},
            {"*p put in an aggregate is only read",
             [](ConstFunction& f) {
                 FunctionBuilder& b = f.Body();
                 IR::Type* box = b.Class("Box");
                 b.Field(box, "v", b.Int());
                 IR::Symbol* p = IntPointer(f, "p");
                 IR::Symbol* local = b.Local("box", box);
                 // Here the initializer stores the int value *p, not the pointer, so the aggregate
                 // gets no access to the pointee and p stays suggested const.
                 IR::Expression* members[] = {Deref(b, b.Sym(p), b.Int())};
                 b.Statement(b.Assign(b.Sym(local), b.Expressions().MakeStructInit(members, box)));
                 return std::vector{CouldBeConst(u"p")};
             }},
        });
}

// The subject is the `this` pointer made by f.This; a positive verdict appears as
// MemberCouldBeConst naming the function f.
TEST(EscapesTest, WhatAConstMemberFunctionMayStillDo) {
    ConstCheckerHost host;
    ASSERT_TRUE(host.IsReady());
    ExpectConstReports(
        host,
        {
            {"writing a mutable member",
             [](ConstFunction& f) {
                 FunctionBuilder& b = f.Body();
                 Node node = MakeNode(b);
                 // The kMutable annotation on m, added through the type symbol manager, is what
                 // lets the write below leave the member-function verdict standing.
                 b.Types().GetSymbolManager()->AddAnnotation(
                     node.m, IR::Annotation{std::string(IR::ConstFacts::kMutable)});
                 IR::Symbol* self = f.This(b.PointerTo(node.type));
                 b.Statement(b.Assign(b.Member(Operator::Arrow, b.Sym(self), node.m), b.Const(1)));
                 return std::vector{MemberCouldBeConst(u"f")};
             }},
            {"writing a member that is not mutable",
             [](ConstFunction& f) {
                 FunctionBuilder& b = f.Body();
                 Node node = MakeNode(b);
                 IR::Symbol* self = f.This(b.PointerTo(node.type));
                 // The same write without the annotation changes the object, so no report is
                 // expected.
                 b.Statement(b.Assign(b.Member(Operator::Arrow, b.Sym(self), node.m), b.Const(1)));
                 return std::vector<Report>{};
             }},
            {"writing through a pointer member",
             [](ConstFunction& f) {
                 FunctionBuilder& b = f.Body();
                 Node node = MakeNode(b);
                 IR::Symbol* self = f.This(b.PointerTo(node.type));
                 IR::Expression* next = b.Member(Operator::Arrow, b.Sym(self), node.next);
                 // The write goes to the S that next points to; this->next is only read, so the
                 // object behind `this` is unchanged and f is still suggested const.
                 b.Statement(b.Assign(b.Member(Operator::Arrow, next, node.m), b.Const(1)));
                 return std::vector{MemberCouldBeConst(u"f")};
             }},
            {"copying a pointer member and passing it on to a non-const parameter",
             [](ConstFunction& f) {
                 FunctionBuilder& b = f.Body();
                 Node node = MakeNode(b);
                 IR::Symbol* self = f.This(b.PointerTo(node.type));
                 IR::Symbol* copy = b.Local("copy", b.PointerTo(node.type));
                 // Both the local copy and the argument to g(S*) carry the pointer stored in the
                 // object, not `this`; letting that pointer escape does not stop the suggestion.
                 b.Statement(
                     b.Assign(b.Sym(copy), b.Member(Operator::Arrow, b.Sym(self), node.next)));
                 b.Call(f.Callee("g", {b.PointerTo(node.type)}),
                        {b.Member(Operator::Arrow, b.Sym(self), node.next)});
                 return std::vector{MemberCouldBeConst(u"f")};
             }},
            {"returning a reference to a member",
             [](ConstFunction& f) {
                 FunctionBuilder& b = f.Body();
                 Node node = MakeNode(b);
                 IR::Symbol* self = f.This(b.PointerTo(node.type));
                 IR::Type* reference = b.ReferenceTo(b.Int());
                 // An int& to this->m gives the caller write access to the object's member, so
                 // `this` escapes and nothing is reported.
                 Return(b, reference,
                        b.Unary(Operator::ImplicitCast,
                                b.Member(Operator::Arrow, b.Sym(self), node.m), reference));
                 return std::vector<Report>{};
             }},
        });
}

}  // namespace
}  // namespace Qor::Ombrix::Testing
