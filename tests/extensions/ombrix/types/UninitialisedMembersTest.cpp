// Members a constructor leaves uninitialised, through the real plug-in.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "cfg/symbol/Symbol.h"
#include "qorx/AllocatorTesting.h"
#include "tests/extensions/ombrix/support/CheckerCases.h"
#include "tests/extensions/ombrix/support/CheckerHost.h"
#include "tests/extensions/ombrix/support/FunctionBuilder.h"
#include "tests/extensions/ombrix/support/Messages.h"

namespace Qor::Ombrix::Testing {
namespace {

using IR::Operator;

Report Uninitialised(const IR::CfgNode* entry, const IR::Symbol* member) {
    return Report{entry, 26495,
                  RuleMessage(Wide("Variable '" + std::string(member->GetDisplayName()) +
                                   "' is uninitialized. Always initialize a member variable. "),
                              u"type.6", 620422)};
}

// The reports for `members` at the entry, in the order of their symbols' addresses.
std::vector<Report> MembersInSymbolOrder(FunctionBuilder& b, std::vector<IR::Symbol*> members) {
    std::sort(members.begin(), members.end(), std::less<>());
    std::vector<Report> reports;
    for (IR::Symbol* member : members) {
        reports.push_back(Uninitialised(b.Graph().GetEntry(), member));
    }
    return reports;
}

// class Widget { int a; int b; }, and its constructor under construction.
struct Widget {
    explicit Widget(FunctionBuilder& b)
        : type(b.Class("Widget", 8)),
          a(b.Field(type, "a", b.Int())),
          b_(b.Field(type, "b", b.Int())) {
        b.MakeConstructorOf(type);
    }
    IR::Type* type;
    IR::Symbol* a;
    IR::Symbol* b_;
};

IR::Expression* SetMember(FunctionBuilder& b, IR::Symbol* member, std::int64_t value = 0) {
    return b.Assign(b.ThisMember(member), b.Const(value));
}

class UninitialisedMembersTest : public ::testing::Test {
protected:
    void Expect(const std::vector<CheckerCase>& cases) {
        ExpectReports(host_, kTypesExtension, cases);
    }
    CheckerHost host_;
};

TEST_F(UninitialisedMembersTest, EveryMemberMustBeAssignedOnEveryWayToTheExit) {
    Expect({
        {"a constructor assigning every member",
         [](FunctionBuilder& b) {
             Widget w(b);
             b.Statement(SetMember(b, w.a));
             b.Statement(SetMember(b, w.b_));
             return std::vector<Report>{};
         }},
        {"an empty constructor reports every member, in symbol order",
         [](FunctionBuilder& b) {
             Widget w(b);
             b.Return();
             return MembersInSymbolOrder(b, {w.a, w.b_});
         }},
        {"a member assigned on one branch of an if only",
         [](FunctionBuilder& b) {
             Widget w(b);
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
             b.Throw(b.Const(1));
             return std::vector<Report>{};
         }},
        {"m += 1 does not assign m",
         [](FunctionBuilder& b) {
             Widget w(b);
             b.Statement(b.Binary(Operator::AssignPlus, b.ThisMember(w.a), b.Const(1), b.Int()));
             b.Statement(SetMember(b, w.b_));
             return MembersInSymbolOrder(b, {w.a});
         }},
        {"assignments through a dereference and in a chain",
         [](FunctionBuilder& b) {
             Widget w(b);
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
             b.Call(b.Function("unscanned", 3), {b.AddressOf(b.ThisMember(w.a))});
             b.Statement(SetMember(b, w.b_));
             return MembersInSymbolOrder(b, {w.a});
         }},
        {"reading a member does not assign it",
         [](FunctionBuilder& b) {
             Widget w(b);
             b.Statement(b.Assign(b.ThisMember(w.b_), b.ThisMember(w.a)));
             return MembersInSymbolOrder(b, {w.a});
         }},
    });
}

TEST_F(UninitialisedMembersTest, MembersOfClassTypeAndNestedMembers) {
    Expect({
        {"a member constructed by its own constructor call",
         [](FunctionBuilder& b) {
             IR::Type* inner = b.Class("Inner", 4);
             b.Field(inner, "x", b.Int());
             IR::Type* outer = b.Class("Outer", 8);
             IR::Symbol* m = b.Field(outer, "m", inner);
             IR::Symbol* k = b.Field(outer, "k", b.Int());
             b.MakeConstructorOf(outer);
             IR::Symbol* innerConstructor = b.Function("Inner::Inner", 2);
             IR::CfgNode* call = b.Call(innerConstructor, {}, 1);
             call->arguments_.push_back(
                 IR::CallArgument{IR::kArgumentThis, b.AddressOf(b.ThisMember(m))});
             b.Statement(SetMember(b, k));
             return std::vector<Report>{};
         }},
        {"this->m.x = 1 assigns m",
         [](FunctionBuilder& b) {
             IR::Type* inner = b.Class("Inner", 4);
             IR::Symbol* x = b.Field(inner, "x", b.Int());
             IR::Type* outer = b.Class("Outer", 8);
             IR::Symbol* m = b.Field(outer, "m", inner);
             IR::Symbol* k = b.Field(outer, "k", b.Int());
             b.MakeConstructorOf(outer);
             b.Statement(b.Assign(b.Member(Operator::Dot, b.ThisMember(m), x), b.Const(1)));
             return MembersInSymbolOrder(b, {k});
         }},
    });
}

TEST_F(UninitialisedMembersTest, WhichFunctionsAreConstructors) {
    Expect({
        {"the virtual-table pointer is never required",
         [](FunctionBuilder& b) {
             IR::Type* shape = b.Class("Shape", 16);
             b.Field(shape, "{vfptr}", b.PointerTo(b.Void()));
             IR::Symbol* area = b.Field(shape, "area", b.Double());
             b.MakeConstructorOf(shape);
             b.Return();
             return MembersInSymbolOrder(b, {area});
         }},
        {"a member function that is no constructor",
         [](FunctionBuilder& b) {
             Widget w(b);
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
             b.SetFunctionKind(2);
             b.Return();
             return std::vector<Report>{};
         }},
    });
}

TEST_F(UninitialisedMembersTest, NothingIsKeptFromOneFunctionToTheNext) {
    FunctionBuilder constructor;
    Widget w(constructor);
    constructor.Return();
    constructor.Finish();
    FunctionBuilder plain;
    plain.Return();
    plain.Finish();

    const std::vector<Report> first = host_.RunTypes(constructor.Graph());
    EXPECT_EQ(first.size(), 2u);
    EXPECT_TRUE(host_.RunTypes(plain.Graph()).empty());
    EXPECT_EQ(host_.RunTypes(constructor.Graph()), first);
    EXPECT_EQ(host_.GetSiteCalls(),
              (std::vector<std::string>{"Begin TypesProfileXtension", "End TypesProfileXtension",
                                        "Begin BoundsProfileXtension"}));
}

TEST_F(UninitialisedMembersTest, EveryPerFunctionSetIsReleasedAfterTheCall) {
    // A large constructor without findings: whatever the checkers allocate
    // from the host allocator while they run is given back by the end.
    FunctionBuilder b;
    IR::Type* big = b.Class("Big", 8000);
    std::vector<IR::Symbol*> fields;
    for (int i = 0; i < 1000; ++i) {
        fields.push_back(b.Field(big, "f" + std::to_string(i), b.Int()));
    }
    b.MakeConstructorOf(big);
    for (int i = 0; i < 1000; ++i) {
        IR::Symbol* local = b.Local("t" + std::to_string(i), b.Int());
        b.Declare(local);
        b.Call(b.Function("g"), {b.AddressOf(b.Sym(local))});
        b.Statement(b.Assign(b.ThisMember(fields[i]), b.Sym(local)));
    }
    b.Finish();
    auto live = [] {
        const Qorx::Testing::AllocationCounts counts = Qorx::Testing::GetAllocationCounts();
        return static_cast<std::int64_t>(counts.allocations - counts.deallocations);
    };
    const std::int64_t before = live();
    ASSERT_TRUE(host_.Run(b.Graph()).empty());
    EXPECT_EQ(live(), before);
    ASSERT_TRUE(host_.Run(b.Graph()).empty());
    EXPECT_EQ(live(), before);
}

}  // namespace
}  // namespace Qor::Ombrix::Testing
