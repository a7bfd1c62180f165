// The const verdicts (26400 to 26404, 26410) of functions run through the
// host's path analysis and the plug-in's const checker.
#include <gtest/gtest.h>

#include "cfg/cfg/CfgNode.h"
#include "cfg/expr/Operator.h"
#include "tests/extensions/ombrix/foundation/ConstCheckerHost.h"
#include "tests/extensions/ombrix/foundation/ConstMessages.h"

namespace Qor::Ombrix::Testing {
namespace {

using IR::Operator;
using namespace ConstReports;

// Shorthand for *pointer with the given result type; one function-pointer case passes nullptr here
// to leave the dereference untyped.
IR::Expression* Deref(FunctionBuilder& b, IR::Expression* pointer, IR::Type* type) {
    return b.Unary(Operator::Dereference, pointer, type);
}

// `x = *p` for a new local x.
void ReadThrough(ConstFunction& f, IR::Symbol* p) {
    FunctionBuilder& b = f.Body();
    IR::Symbol* x = b.Local("x", b.Int());
    // Reaches p's pointee only through the dereference and writes nothing through p. It is the
    // pattern that every could-be-const expectation in this file builds on.
    b.Statement(b.Assign(b.Sym(x), Deref(b, b.Sym(p), b.Int())));
}

// `*p = 1`.
void WriteThrough(ConstFunction& f, IR::Symbol* p) {
    FunctionBuilder& b = f.Body();
    // Writes p's pointee rather than p itself. This rules out the const suggestion for p, and
    // combined with an input annotation it is expected to give 26410.
    b.Statement(b.Assign(Deref(b, b.Sym(p), b.Int()), b.Const(1)));
}

IR::Symbol* IntPointer(ConstFunction& f, std::string_view name,
                       std::initializer_list<std::string_view> annotations = {}) {
    // An int* whose pointee is not const, which is what makes p a candidate for the const
    // suggestion.
    return f.Param(name, f.Body().PointerTo(f.Body().Int()), annotations);
}

// A fixture, so that each test gets a fresh host with its own plug-in load.
class ConstVerdictsTest : public ::testing::Test {
protected:
    ConstCheckerHost host;
};

// The annotation decides which report a read-only p gets: none gives 26400, the input family
// 26401, inout 26402 and the out family 26403. A write through an input-annotated p gives 26410,
// and a write without an annotation gives nothing.
TEST_F(ConstVerdictsTest, ReadsAndWritesThroughAParameter) {
    ASSERT_TRUE(host.IsReady());
    ExpectConstReports(host,
                       {
                           {"only read: x = *p",
                            [](ConstFunction& f) {
                                ReadThrough(f, IntPointer(f, "p"));
                                return std::vector{CouldBeConst(u"p")};
                            }},
                           {"read with _In_",
                            [](ConstFunction& f) {
                                // The _In_ annotation turns the plain 26400 into 26401, which
                                // names the annotation.
                                ReadThrough(f, IntPointer(f, "p", {"_In_"}));
                                return std::vector{InCouldBeConst(u"p", u"_In_")};
                            }},
                           {"read with __inout",
                            [](ConstFunction& f) {
                                ReadThrough(f, IntPointer(f, "p", {"__inout"}));
                                return std::vector{InoutCouldBeConst(u"p", u"__inout")};
                            }},
                           {"read with _Out_opt_",
                            [](ConstFunction& f) {
                                // _Out_opt_ counts as an out annotation, so the result is 26403
                                // rather than 26401.
                                ReadThrough(f, IntPointer(f, "p", {"_Out_opt_"}));
                                return std::vector{OutCouldBeConst(u"p", u"_Out_opt_")};
                            }},
                           {"read with _Out_ and _In_: the input family is looked up first",
                            [](ConstFunction& f) {
                                // _Out_ is listed first, yet the report names _In_, because the
                                // input family is looked up before the out family.
                                ReadThrough(f, IntPointer(f, "p", {"_Out_", "_In_"}));
                                return std::vector{InCouldBeConst(u"p", u"_In_")};
                            }},
                           {"written through with _In_: *p = 1",
                            [](ConstFunction& f) {
                                // A write through p contradicts _In_, so 26410 is expected and no
                                // const suggestion.
                                WriteThrough(f, IntPointer(f, "p", {"_In_"}));
                                return std::vector{InNotConst(u"p", u"_In_")};
                            }},
                           {"written through with _In_ and _Out_",
                            [](ConstFunction& f) {
                                // The added _Out_ changes nothing, because the input annotation
                                // still decides the report.
                                WriteThrough(f, IntPointer(f, "p", {"_In_", "_Out_"}));
                                return std::vector{InNotConst(u"p", u"_In_")};
                            }},
                           {"written through without annotation",
                            [](ConstFunction& f) {
                                // A write with no annotation leaves nothing to report, neither a
                                // suggestion nor a misleading annotation.
                                WriteThrough(f, IntPointer(f, "p"));
                                return std::vector<Report>{};
                            }},
                           {"read and written: uses of all statements add up",
                            [](ConstFunction& f) {
                                // __in_opt is treated as part of the input family, as the expected
                                // 26410 shows.
                                IR::Symbol* p = IntPointer(f, "p", {"__in_opt"});
                                ReadThrough(f, p);
                                // The later write outweighs the earlier read, because uses from
                                // all statements are combined before the verdict.
                                WriteThrough(f, p);
                                return std::vector{InNotConst(u"p", u"__in_opt")};
                            }},
                           {"never used",
                            [](ConstFunction& f) {
                                // An unused parameter gets no suggestion, so 26400 needs at least
                                // one read.
                                IntPointer(f, "p");
                                return std::vector<Report>{};
                            }},
                           {"never used with _In_opt_",
                            [](ConstFunction& f) {
                                // An unused parameter with an input annotation is still expected
                                // to get 26410.
                                IntPointer(f, "p", {"_In_opt_"});
                                return std::vector{InNotConst(u"p", u"_In_opt_")};
                            }},
                           {"several parameters report in parameter order",
                            [](ConstFunction& f) {
                                IR::Symbol* a = IntPointer(f, "a", {"_In_"});
                                IR::Symbol* b = IntPointer(f, "b");
                                WriteThrough(f, a);
                                ReadThrough(f, b);
                                // Reports follow parameter order: a's 26410 first, then b's 26400.
                                return std::vector{InNotConst(u"a", u"_In_"), CouldBeConst(u"b")};
                            }},
                       });
}

// Each case checks whether one operator counts as a read, a write or an escape of p.
TEST_F(ConstVerdictsTest, OperatorsThatReadOrWrite) {
    ASSERT_TRUE(host.IsReady());
    ExpectConstReports(
        host,
        {
            {"q = p copies the pointer (escape)",
             [](ConstFunction& f) {
                 FunctionBuilder& b = f.Body();
                 IR::Symbol* p = IntPointer(f, "p");
                 IR::Symbol* q = b.Local("q", b.PointerTo(b.Int()));
                 // Copying p into a local counts as an escape, so nothing is reported even though
                 // no write is made.
                 b.Statement(b.Assign(b.Sym(q), b.Sym(p)));
                 return std::vector<Report>{};
             }},
            {"q = (int*)p: the cast is looked through",
             [](ConstFunction& f) {
                 FunctionBuilder& b = f.Body();
                 IR::Symbol* p = IntPointer(f, "p");
                 IR::Symbol* q = b.Local("q", b.PointerTo(b.Int()));
                 // A cast to the same pointer type does not hide the copy, so this case behaves
                 // like the plain q = p.
                 b.Statement(b.Assign(b.Sym(q),
                                      b.Unary(Operator::TypeCast, b.Sym(p), b.PointerTo(b.Int()))));
                 return std::vector<Report>{};
             }},
            {"x += *p only reads its right operand",
             [](ConstFunction& f) {
                 FunctionBuilder& b = f.Body();
                 IR::Symbol* p = IntPointer(f, "p");
                 IR::Symbol* x = b.Local("x", b.Int());
                 // Compound assignment only reads its right operand, so *p there leaves p
                 // const-able.
                 b.Statement(b.Binary(Operator::AssignPlus, b.Sym(x), Deref(b, b.Sym(p), b.Int()),
                                      b.Int()));
                 return std::vector{CouldBeConst(u"p")};
             }},
            {"*p += x reads and writes its left operand",
             [](ConstFunction& f) {
                 FunctionBuilder& b = f.Body();
                 IR::Symbol* p = IntPointer(f, "p");
                 IR::Symbol* x = b.Local("x", b.Int());
                 // With *p as the left operand, p's pointee is both read and written, so no
                 // report.
                 b.Statement(b.Binary(Operator::AssignPlus, Deref(b, b.Sym(p), b.Int()), b.Sym(x),
                                      b.Int()));
                 return std::vector<Report>{};
             }},
            {"(*p)++",
             [](ConstFunction& f) {
                 FunctionBuilder& b = f.Body();
                 IR::Symbol* p = IntPointer(f, "p");
                 // Post-increment writes its operand, just like *p += x does.
                 b.Statement(
                     b.Unary(Operator::PostIncrement, Deref(b, b.Sym(p), b.Int()), b.Int()));
                 return std::vector<Report>{};
             }},
            {"comparison, arithmetic and subscript only read",
             [](ConstFunction& f) {
                 FunctionBuilder& b = f.Body();
                 IR::Symbol* p = IntPointer(f, "p");
                 IR::Symbol* x = b.Local("x", b.Int());
                 // Comparing p with zero in a branch condition only reads p.
                 b.Branch(b.Binary(Operator::NotEquals, b.Sym(p), b.Const(0), b.Int()));
                 // Both p[2] and *(p + 1) read the pointee. The pointer sum is dereferenced
                 // directly rather than stored in a local, so it does not count as a copy.
                 b.Statement(b.Assign(
                     b.Sym(x), b.Binary(Operator::Plus, b.Index(b.Sym(p), b.Const(2), b.Int()),
                                        Deref(b,
                                              b.Binary(Operator::Plus, b.Sym(p), b.Const(1),
                                                       b.PointerTo(b.Int())),
                                              b.Int()),
                                        b.Int())));
                 return std::vector{CouldBeConst(u"p")};
             }},
            {"p[2] = 1 writes",
             [](ConstFunction& f) {
                 FunctionBuilder& b = f.Body();
                 IR::Symbol* p = IntPointer(f, "p", {"_In_"});
                 // Used as the assignment target, p[2] writes the pointee just as *p = 1 does.
                 b.Statement(b.Assign(b.Index(b.Sym(p), b.Const(2), b.Int()), b.Const(1)));
                 return std::vector{InNotConst(u"p", u"_In_")};
             }},
            {"member read and member write through ->",
             [](ConstFunction& f) {
                 FunctionBuilder& b = f.Body();
                 IR::Type* s = b.Class("S");
                 IR::Symbol* field = b.Field(s, "m", b.Int());
                 // r and w have the same type and differ only in use: r is read through and w is
                 // written through.
                 IR::Symbol* r = f.Param("r", b.PointerTo(s));
                 IR::Symbol* w = f.Param("w", b.PointerTo(s));
                 IR::Symbol* x = b.Local("x", b.Int());
                 b.Statement(b.Assign(b.Sym(x), b.Member(Operator::Arrow, b.Sym(r), field)));
                 // Writing w->m rules out w's suggestion, so only r is expected.
                 b.Statement(b.Assign(b.Member(Operator::Arrow, b.Sym(w), field), b.Const(1)));
                 return std::vector{CouldBeConst(u"r")};
             }},
        });
}

// What a call may do to p's pointee is taken from the type of the parameter it is bound to, or
// from the call target's function type.
TEST_F(ConstVerdictsTest, ArgumentsOfCalls) {
    ASSERT_TRUE(host.IsReady());
    ExpectConstReports(
        host,
        {
            {"passed to a pointer-to-const parameter",
             [](ConstFunction& f) {
                 FunctionBuilder& b = f.Body();
                 IR::Symbol* p = IntPointer(f, "p");
                 // g's parameter is const int*, so passing p does not rule out the suggestion.
                 b.Call(f.Callee("g", {b.PointerTo(b.ConstOf(b.Int()))}), {b.Sym(p)});
                 return std::vector{CouldBeConst(u"p")};
             }},
            {"passed to a pointer-to-non-const parameter",
             [](ConstFunction& f) {
                 FunctionBuilder& b = f.Body();
                 IR::Symbol* p = IntPointer(f, "p", {"_In_"});
                 // A pointer-to-non-const parameter may write the pointee, so _In_ is reported as
                 // misleading.
                 b.Call(f.Callee("g", {b.PointerTo(b.Int())}), {b.Sym(p)});
                 return std::vector{InNotConst(u"p", u"_In_")};
             }},
            {"*p bound to a reference-to-const parameter is only read",
             [](ConstFunction& f) {
                 FunctionBuilder& b = f.Body();
                 IR::Symbol* p = IntPointer(f, "p", {"_In_"});
                 IR::Type* reference = b.ReferenceTo(b.ConstOf(b.Int()));
                 // The implicit cast binds *p to const int&. That only reads the pointee, so with
                 // _In_ the result is 26401.
                 b.Call(f.Callee("g", {reference}),
                        {b.Unary(Operator::ImplicitCast, Deref(b, b.Sym(p), b.Int()), reference)});
                 return std::vector{InCouldBeConst(u"p", u"_In_")};
             }},
            {"*p bound to a reference-to-non-const parameter",
             [](ConstFunction& f) {
                 FunctionBuilder& b = f.Body();
                 IR::Symbol* p = IntPointer(f, "p");
                 IR::Type* reference = b.ReferenceTo(b.Int());
                 // Binding *p to int& may write it, so nothing is reported.
                 b.Call(f.Callee("g", {reference}),
                        {b.Unary(Operator::ImplicitCast, Deref(b, b.Sym(p), b.Int()), reference)});
                 return std::vector<Report>{};
             }},
            {"p bound to a const reference to a non-const pointer",
             [](ConstFunction& f) {
                 FunctionBuilder& b = f.Body();
                 IR::Symbol* p = IntPointer(f, "p");
                 // The reference is const, but the pointer it refers to still points to non-const
                 // int, so no suggestion is made.
                 IR::Type* reference = b.ReferenceTo(b.ConstOf(b.PointerTo(b.Int())));
                 b.Call(f.Callee("g", {reference}),
                        {b.Unary(Operator::ImplicitCast, b.Sym(p), reference)});
                 return std::vector<Report>{};
             }},
            {"p passed through a function pointer variable taking pointer to non-const",
             [](ConstFunction& f) {
                 FunctionBuilder& b = f.Body();
                 IR::Symbol* p = IntPointer(f, "p");
                 IR::Symbol* fp = b.Local("fp", f.FunctionPointer({b.PointerTo(b.Int())}));
                 // Built with no callee, and fp is attached afterwards as the function expression.
                 // The parameter type then comes from fp's type, which takes a non-const pointer
                 // here.
                 IR::CfgNode* call = b.Call(nullptr, {b.Sym(p)});
                 call->EditDetails().functionExpression = b.Sym(fp);
                 return std::vector<Report>{};
             }},
            {"p passed through a function pointer variable taking pointer to const",
             [](ConstFunction& f) {
                 FunctionBuilder& b = f.Body();
                 IR::Symbol* p = IntPointer(f, "p");
                 IR::Symbol* fp =
                     b.Local("fp", f.FunctionPointer({b.PointerTo(b.ConstOf(b.Int()))}));
                 IR::CfgNode* call = b.Call(nullptr, {b.Sym(p)});
                 call->EditDetails().functionExpression = b.Sym(fp);
                 // fp's type takes a pointer to const, so p stays const-able.
                 return std::vector{CouldBeConst(u"p")};
             }},
            {"c ? p : q passed to a pointer-to-non-const parameter",
             [](ConstFunction& f) {
                 FunctionBuilder& b = f.Body();
                 IR::Symbol* p = IntPointer(f, "p");
                 IR::Symbol* q = b.Local("q", b.PointerTo(b.Int()));
                 IR::Expression* choice = b.Expressions().SetType(
                     b.Expressions().MakeQuestion(b.Const(1), b.Sym(p), b.Sym(q)),
                     b.PointerTo(b.Int()));
                 // Either branch of the conditional may be passed. Because p reaches a non-const
                 // parameter through it, the suggestion is ruled out.
                 b.Call(f.Callee("g", {b.PointerTo(b.Int())}), {choice});
                 return std::vector<Report>{};
             }},
            {"p passed to a by-value parameter",
             [](ConstFunction& f) {
                 FunctionBuilder& b = f.Body();
                 IR::Symbol* p = IntPointer(f, "p");
                 IR::Type* number = b.Types().GetUnsignedLong();
                 // p is converted to an unsigned long and passed by value, and this counts as an
                 // escape, so no report.
                 b.Call(f.Callee("g", {number}),
                        {b.Unary(Operator::ReinterpretCast, b.Sym(p), number)});
                 return std::vector<Report>{};
             }},
            {"p passed beyond the parameters (...)",
             [](ConstFunction& f) {
                 FunctionBuilder& b = f.Body();
                 IR::Symbol* p = IntPointer(f, "p");
                 // g declares only one int parameter, so p is passed beyond the declared
                 // parameters and the suggestion is ruled out.
                 b.Call(f.Callee("g", {b.Int()}), {b.Const(1), b.Sym(p)});
                 return std::vector<Report>{};
             }},
            {"p passed to an unknown callee",
             [](ConstFunction& f) {
                 FunctionBuilder& b = f.Body();
                 IR::Symbol* p = IntPointer(f, "p");
                 // With no callee and no function expression, the test expects no report for p.
                 b.Call(nullptr, {b.Sym(p)});
                 return std::vector<Report>{};
             }},
            {"p passed through a function pointer taking pointer to const",
             [](ConstFunction& f) {
                 FunctionBuilder& b = f.Body();
                 IR::Symbol* p = IntPointer(f, "p");
                 IR::Symbol* fp =
                     b.Local("fp", f.FunctionPointer({b.PointerTo(b.ConstOf(b.Int()))}));
                 IR::CfgNode* call = b.Call(nullptr, {b.Sym(p)});
                 // Like the fp variable case, except that the function expression dereferences fp
                 // and has no type; the suggestion is still expected.
                 call->EditDetails().functionExpression = Deref(b, b.Sym(fp), nullptr);
                 return std::vector{CouldBeConst(u"p")};
             }},
            {"*p and p->m passed by value as numbers are only read",
             [](ConstFunction& f) {
                 FunctionBuilder& b = f.Body();
                 IR::Symbol* p = IntPointer(f, "p");
                 // *p passed to an int parameter copies the value, so it is only a read.
                 b.Call(f.Callee("g", {b.Int()}), {Deref(b, b.Sym(p), b.Int())});
                 return std::vector{CouldBeConst(u"p")};
             }},
            {"&p[1] passed to a pointer-to-non-const parameter",
             [](ConstFunction& f) {
                 FunctionBuilder& b = f.Body();
                 IR::Symbol* p = IntPointer(f, "p");
                 b.Call(f.Callee("g", {b.PointerTo(b.Int())}),
                        {b.AddressOf(b.Index(b.Sym(p), b.Const(1), b.Int()))});
                 return std::vector<Report>{};
             }},
        });
}

// Each case checks whether the checker follows copies and addresses derived from p, and charges
// later writes through them to p.
TEST_F(ConstVerdictsTest, CopiesOfThePointer) {
    ASSERT_TRUE(host.IsReady());
    ExpectConstReports(
        host,
        {
            {"q = &p->m; *q = 1 writes p's object",
             [](ConstFunction& f) {
                 FunctionBuilder& b = f.Body();
                 IR::Type* s = b.Class("S");
                 IR::Symbol* field = b.Field(s, "m", b.Int());
                 IR::Symbol* p = f.Param("p", b.PointerTo(s));
                 IR::Symbol* q = b.Local("q", b.PointerTo(b.Int()));
                 // q holds the address of p->m, so the later write through q counts as a write to
                 // p's object.
                 b.Statement(
                     b.Assign(b.Sym(q), b.AddressOf(b.Member(Operator::Arrow, b.Sym(p), field))));
                 b.Statement(b.Assign(Deref(b, b.Sym(q), b.Int()), b.Const(1)));
                 return std::vector<Report>{};
             }},
            {"q = &p->m; x = *q only reads it",
             [](ConstFunction& f) {
                 FunctionBuilder& b = f.Body();
                 IR::Type* s = b.Class("S");
                 IR::Symbol* field = b.Field(s, "m", b.Int());
                 IR::Symbol* p = f.Param("p", b.PointerTo(s));
                 IR::Symbol* q = b.Local("q", b.PointerTo(b.Int()));
                 IR::Symbol* x = b.Local("x", b.Int());
                 b.Statement(
                     b.Assign(b.Sym(q), b.AddressOf(b.Member(Operator::Arrow, b.Sym(p), field))));
                 // The same copy followed only by a read keeps p const-able.
                 b.Statement(b.Assign(b.Sym(x), Deref(b, b.Sym(q), b.Int())));
                 return std::vector{CouldBeConst(u"p")};
             }},
            {"q = p + 1; then q2 = q; *q2 = 1",
             [](ConstFunction& f) {
                 FunctionBuilder& b = f.Body();
                 IR::Symbol* p = IntPointer(f, "p", {"_In_"});
                 IR::Symbol* q = b.Local("q", b.PointerTo(b.Int()));
                 IR::Symbol* q2 = b.Local("q2", b.PointerTo(b.Int()));
                 // The chain p + 1 to q to q2 is followed across two assignments, so the write
                 // through q2 is charged to p and contradicts _In_.
                 b.Statement(b.Assign(b.Sym(q), b.Binary(Operator::Plus, b.Sym(p), b.Const(1),
                                                         b.PointerTo(b.Int()))));
                 b.Statement(b.Assign(b.Sym(q2), b.Sym(q)));
                 b.Statement(b.Assign(Deref(b, b.Sym(q2), b.Int()), b.Const(1)));
                 return std::vector{InNotConst(u"p", u"_In_")};
             }},
            {"a reference bound to *p and assigned through",
             [](ConstFunction& f) {
                 FunctionBuilder& b = f.Body();
                 IR::Symbol* p = IntPointer(f, "p");
                 IR::Type* reference = b.ReferenceTo(b.Int());
                 IR::Symbol* r = b.Local("r", reference);
                 // r is bound to *p, so assigning through r writes p's pointee.
                 b.Statement(b.Assign(b.Sym(r), b.Unary(Operator::ImplicitCast,
                                                        Deref(b, b.Sym(p), b.Int()), reference)));
                 b.Statement(b.Assign(Deref(b, b.Sym(r), b.Int()), b.Const(1)));
                 return std::vector<Report>{};
             }},
            {"assigning the copy itself writes nothing through p",
             [](ConstFunction& f) {
                 FunctionBuilder& b = f.Body();
                 IR::Symbol* p = IntPointer(f, "p");
                 IR::Symbol* q = b.Local("q", b.PointerTo(b.Int()));
                 IR::Symbol* x = b.Local("x", b.Int());
                 b.Statement(b.Assign(b.Sym(q), b.Binary(Operator::Plus, b.Sym(p), b.Const(1),
                                                         b.PointerTo(b.Int()))));
                 // Reassigning q only changes q itself. Nothing was written through p's copy, so p
                 // is still suggested.
                 b.Statement(b.Assign(b.Sym(q), b.AddressOf(b.Sym(x))));
                 return std::vector{CouldBeConst(u"p")};
             }},
            {"a write that may reach two parameters marks only the first",
             [](ConstFunction& f) {
                 FunctionBuilder& b = f.Body();
                 // c is a non-pointer int, and the test expects no report for it.
                 IR::Symbol* c = f.Param("c", b.Int());
                 IR::Symbol* p = IntPointer(f, "p");
                 IR::Symbol* r = IntPointer(f, "r");
                 IR::Symbol* q = b.Local("q", b.PointerTo(b.Int()));
                 b.Statement(b.Assign(b.Sym(q),
                                      b.Expressions().MakeQuestion(b.Sym(c), b.Sym(p), b.Sym(r))));
                 // q may hold either p or r. The write is charged only to p, the first of the two,
                 // so r is still reported.
                 b.Statement(b.Assign(Deref(b, b.Sym(q), b.Int()), b.Const(1)));
                 return std::vector{CouldBeConst(u"r")};
             }},
        });
}

TEST_F(ConstVerdictsTest, MemberFunctionsAndFunctionKinds) {
    ASSERT_TRUE(host.IsReady());
    // `x = this->m` in a member function of S whose `this` has type `thisType`.
    auto readMember = [](ConstFunction& f, bool constThis) {
        FunctionBuilder& b = f.Body();
        IR::Type* s = b.Class("S");
        IR::Symbol* field = b.Field(s, "m", b.Int());
        IR::Symbol* self = f.This(b.PointerTo(constThis ? b.ConstOf(s) : s));
        IR::Symbol* x = b.Local("x", b.Int());
        b.Statement(b.Assign(b.Sym(x), b.Member(Operator::Arrow, b.Sym(self), field)));
    };
    ExpectConstReports(
        host,
        {
            {"non-const member function that only reads",
             [&](ConstFunction& f) {
                 readMember(f, false);
                 // The function only reads through this, so 26404 names the function, f by
                 // default.
                 return std::vector{MemberCouldBeConst(u"f")};
             }},
            {"const member function: this is not tracked",
             [&](ConstFunction& f) {
                 // this already points to const S, so there is nothing to suggest for the
                 // function.
                 readMember(f, true);
                 return std::vector<Report>{};
             }},
            {"constructor",
             [&](ConstFunction& f) {
                 readMember(f, false);
                 // With function kind 2, the member suggestion is dropped even though the body
                 // only reads.
                 f.SetFunctionKind(2);
                 return std::vector<Report>{};
             }},
            {"function kind 3",
             [&](ConstFunction& f) {
                 IR::Symbol* p = IntPointer(f, "p");
                 ReadThrough(f, p);
                 // With function kind 3, the plain 26400 for p is dropped.
                 f.SetFunctionKind(3);
                 return std::vector<Report>{};
             }},
            {"function kind 3 still reports a misleading _In_",
             [&](ConstFunction& f) {
                 IR::Symbol* p = IntPointer(f, "p", {"_In_"});
                 ReadThrough(f, p);
                 // Function kind 3 replaces the 26401 that _In_ would otherwise give with 26410,
                 // even though p is only read.
                 f.SetFunctionKind(3);
                 return std::vector{InNotConst(u"p", u"_In_")};
             }},
            {"member function writing a member",
             [&](ConstFunction& f) {
                 FunctionBuilder& b = f.Body();
                 IR::Type* s = b.Class("S");
                 IR::Symbol* field = b.Field(s, "m", b.Int());
                 IR::Symbol* self = f.This(b.PointerTo(s));
                 // Writing this->m rules out the member suggestion.
                 b.Statement(b.Assign(b.Member(Operator::Arrow, b.Sym(self), field), b.Const(1)));
                 return std::vector<Report>{};
             }},
        });
}

// A throw at the end of the body means the function never reaches its exit.
TEST_F(ConstVerdictsTest, FunctionsThatNeverReachTheirExit) {
    ASSERT_TRUE(host.IsReady());
    ExpectConstReports(host, {
                                 {"read, then throw: no const suggestion",
                                  [](ConstFunction& f) {
                                      ReadThrough(f, IntPointer(f, "p"));
                                      // After the throw, no suggestion is expected even though p
                                      // is only read.
                                      f.Body().Throw(f.Body().Const(1));
                                      return std::vector<Report>{};
                                  }},
                                 {"read with _In_, then throw: the annotation is still misleading",
                                  [](ConstFunction& f) {
                                      ReadThrough(f, IntPointer(f, "p", {"_In_"}));
                                      f.Body().Throw(f.Body().Const(1));
                                      // With _In_, 26410 is expected in place of 26401, the same
                                      // as with function kind 3.
                                      return std::vector{InNotConst(u"p", u"_In_")};
                                  }},
                             });
}

}  // namespace
}  // namespace Qor::Ombrix::Testing
