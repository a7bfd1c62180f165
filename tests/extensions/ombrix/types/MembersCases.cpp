/*
 * Builds three tables of checker cases for the rule on members a constructor leaves uninitialised.
 * Each case pairs a name with a lambda that takes a FunctionBuilder, declares a class, marks the
 * function under construction as its constructor, appends statements and returns the reports the
 * type checker is expected to give. When members are expected, MembersInSymbolOrder sorts them by
 * symbol address and places every report on the graph's entry node. An empty vector means the case
 * expects no report at all.
 */
#include "tests/extensions/ombrix/types/MembersCases.h"

#include <string>
#include <vector>

#include "cfg/type/TypeManager.h"

namespace Qor::Ombrix::Testing {

using namespace Members;

std::vector<CheckerCase> UninitialisedMemberCases() {
    return std::vector<CheckerCase>{
        {"a constructor assigning every member",
         [](FunctionBuilder& b) {
             // Widget declares class Widget with int members a and b and marks this function as
             // its constructor, so every case in this table builds it first.
             Widget w(b);
             b.Statement(SetMember(b, w.a));
             b.Statement(SetMember(b, w.b_));
             return std::vector<Report>{};
         }},
        {"an empty constructor reports every member, in symbol order",
         [](FunctionBuilder& b) {
             Widget w(b);
             b.Return();
             // Nothing assigns either member, so both are expected, sorted by address rather than
             // by declaration order.
             return MembersInSymbolOrder(b, {w.a, w.b_});
         }},
        {"a member assigned on one branch of an if only",
         [](FunctionBuilder& b) {
             Widget w(b);
             // The assignment of a sits on one way out of the branch on parameter c; the other way
             // (successor 1) is joined back before b is assigned, so only a misses a path.
             IR::CfgNode* branch = b.Branch(b.Sym(b.Parameter("c", b.Int())));
             b.Statement(SetMember(b, w.a));
             b.AddEnds({{branch, 1}});
             b.Statement(SetMember(b, w.b_));
             return MembersInSymbolOrder(b, {w.a});
         }},
        {"a member assigned only inside a loop body",
         [](FunctionBuilder& b) {
             Widget w(b);
             b.Statement(SetMember(b, w.b_));
             // head is a loop test: the body assigns a and jumps back, and building resumes on
             // head's exit way (successor 1). That exit can be taken before the body ever runs, so
             // a is expected.
             IR::CfgNode* head = b.Branch(b.Sym(b.Parameter("c", b.Int())));
             b.Statement(SetMember(b, w.a));
             b.JumpTo(head);
             b.ContinueFrom(head, 1);
             b.Return();
             return MembersInSymbolOrder(b, {w.a});
         }},
        {"a constructor that always throws",
         [](FunctionBuilder& b) {
             Widget w(b);
             // No way reaches a normal exit, so nothing is expected even though no member is
             // assigned.
             b.Throw(b.Const(1));
             return std::vector<Report>{};
         }},
        {"m += 1 does not assign m",
         [](FunctionBuilder& b) {
             Widget w(b);
             // A compound assignment reads a before writing it, so a is still expected.
             b.Statement(b.Binary(Operator::AssignPlus, b.ThisMember(w.a), b.Const(1), b.Int()));
             b.Statement(SetMember(b, w.b_));
             return MembersInSymbolOrder(b, {w.a});
         }},
        {"assignments through a dereference and in a chain",
         [](FunctionBuilder& b) {
             Widget w(b);
             // An assignment through *&this->a and the inner assignment to this->b used as its
             // value each count, so no report is expected.
             IR::Expression* viaPointer =
                 b.Unary(Operator::Dereference, b.AddressOf(b.ThisMember(w.a)), b.Int());
             b.Statement(b.Assign(viaPointer, b.Assign(b.ThisMember(w.b_), b.Const(0))));
             return std::vector<Report>{};
         }},
        {"a member passed by address to a call counts as initialised",
         [](FunctionBuilder& b) {
             Widget w(b);
             b.Call(b.Function("fill"), {b.AddressOf(b.ThisMember(w.a))});
             b.Statement(SetMember(b, w.b_));
             return std::vector<Report>{};
         }},
        {"but not when the call is to a function of kind 3",
         [](FunctionBuilder& b) {
             Widget w(b);
             // This is the same call as the case above, built with kind 3, and the expectation
             // changes to reporting a.
             b.Call(b.Function("unscanned", 3), {b.AddressOf(b.ThisMember(w.a))});
             b.Statement(SetMember(b, w.b_));
             return MembersInSymbolOrder(b, {w.a});
         }},
        {"reading a member does not assign it",
         [](FunctionBuilder& b) {
             Widget w(b);
             // a appears only as the value read, so only a is expected.
             b.Statement(b.Assign(b.ThisMember(w.b_), b.ThisMember(w.a)));
             return MembersInSymbolOrder(b, {w.a});
         }},
    };
}

std::vector<CheckerCase> ClassMemberCases() {
    return std::vector<CheckerCase>{
        {"a member constructed by its own constructor call",
         [](FunctionBuilder& b) {
             IR::Type* inner = b.Class("Inner", 4);
             b.Field(inner, "x", b.Int());
             IR::Type* outer = b.Class("Outer", 8);
             IR::Symbol* m = b.Field(outer, "m", inner);
             IR::Symbol* k = b.Field(outer, "k", b.Int());
             b.MakeConstructorOf(outer);
             IR::Symbol* innerConstructor = b.Function("Inner::Inner", 2);
             // The constructor call is created without arguments, and the this argument is
             // appended afterwards as the address of this->m. That call counts as constructing m,
             // and k is assigned, so nothing is expected.
             IR::CfgNode* call = b.Call(innerConstructor, {}, 1);
             call->EditDetails().arguments.push_back(
                 IR::CallArgument{IR::kArgumentThis, b.AddressOf(b.ThisMember(m))});
             b.Statement(SetMember(b, k));
             return std::vector<Report>{};
         }},
        {"a union: any alternative written on every path initialises it",
         [](FunctionBuilder& b) {
             IR::Type* reference = b.Types().MakeCSU(IR::TypeKind::Union, "Reference");
             IR::Symbol* index = b.Field(reference, "index", b.Int());
             b.Field(reference, "name", b.PointerTo(b.Types().GetChar()));
             b.MakeConstructorOf(reference);
             b.Statement(SetMember(b, index));
             return std::vector<Report>{};
         }},
        {"a union with an alternative written on one path only reports every alternative",
         [](FunctionBuilder& b) {
             IR::Type* reference = b.Types().MakeCSU(IR::TypeKind::Union, "Reference");
             IR::Symbol* index = b.Field(reference, "index", b.Int());
             IR::Symbol* name = b.Field(reference, "name", b.PointerTo(b.Types().GetChar()));
             b.MakeConstructorOf(reference);
             // index is written on one way only, and both alternatives of the union are then
             // expected.
             IR::CfgNode* branch = b.Branch(b.Sym(b.Parameter("c", b.Int())));
             b.Statement(SetMember(b, index));
             b.AddEnds({{branch, 1}});
             b.Return();
             return MembersInSymbolOrder(b, {index, name});
         }},
        {"members of classes without data need no value",
         [](FunctionBuilder& b) {
             IR::TypeManager& types = b.Types();
             // Tag, Empty (derived from Tag, holding two Tags) and WithData have their fields
             // marked known, but Unknown does not. The expectations name only data, whose class
             // holds an int, and opaque, whose fields are unknown. The const Tag and the aliased
             // Empty need no value.
             IR::Type* tag = b.Class("Tag", 1);
             types.SetFieldsKnown(tag, true);
             IR::Type* empty = b.Class("Empty", 1, {tag});
             b.Field(empty, "inner", b.ArrayOf(tag, 2));
             types.SetFieldsKnown(empty, true);
             IR::Type* withData = b.Class("WithData", 4, {tag});
             b.Field(withData, "n", b.Int());
             types.SetFieldsKnown(withData, true);
             IR::Type* unknown = b.Class("Unknown", 1);
             IR::Type* owner = b.Class("Owner", 8);
             b.Field(owner, "tag", b.ConstOf(tag));
             b.Field(owner, "empty", b.AliasOf("EmptyAlias", empty));
             IR::Symbol* data = b.Field(owner, "data", withData);
             IR::Symbol* opaque = b.Field(owner, "opaque", unknown);
             b.MakeConstructorOf(owner);
             b.Return();
             return MembersInSymbolOrder(b, {data, opaque});
         }},
        {"this->m.x = 1 assigns m",
         [](FunctionBuilder& b) {
             IR::Type* inner = b.Class("Inner", 4);
             IR::Symbol* x = b.Field(inner, "x", b.Int());
             IR::Type* outer = b.Class("Outer", 8);
             IR::Symbol* m = b.Field(outer, "m", inner);
             IR::Symbol* k = b.Field(outer, "k", b.Int());
             b.MakeConstructorOf(outer);
             // Writing the field x of this->m counts as assigning m, so only k is expected.
             b.Statement(b.Assign(b.Member(Operator::Dot, b.ThisMember(m), x), b.Const(1)));
             return MembersInSymbolOrder(b, {k});
         }},
    };
}

std::vector<CheckerCase> ConstructorKindCases() {
    return std::vector<CheckerCase>{
        {"the virtual-table pointer is never required",
         [](FunctionBuilder& b) {
             IR::Type* shape = b.Class("Shape", 16);
             // The member named {vfptr} is not expected, although area, which is also never
             // assigned, is.
             b.Field(shape, "{vfptr}", b.PointerTo(b.Void()));
             IR::Symbol* area = b.Field(shape, "area", b.Double());
             b.MakeConstructorOf(shape);
             b.Return();
             return MembersInSymbolOrder(b, {area});
         }},
        {"a member function that is no constructor",
         [](FunctionBuilder& b) {
             Widget w(b);
             // The function kind is reset after Widget marked it as a constructor, and no report
             // is expected.
             b.SetFunctionKind(0);
             b.Return();
             return std::vector<Report>{};
         }},
        {"a constructor whose this is a reference",
         [](FunctionBuilder& b) {
             IR::Type* widget = b.Class("Widget", 8);
             b.Field(widget, "a", b.Int());
             b.MakeConstructorOf(widget, b.ReferenceTo(widget));
             b.Return();
             return std::vector<Report>{};
         }},
        {"a constructor without a type",
         [](FunctionBuilder& b) {
             // The kind is set directly with no class made, so the constructor has no type and
             // nothing is expected.
             b.SetFunctionKind(2);
             b.Return();
             return std::vector<Report>{};
         }},
    };
}

}  // namespace Qor::Ombrix::Testing
