// The bounds checker through the real plug-in: traversal and report order,
// pointer arithmetic, indexing and decay, each as a table of small functions
// and the reports expected for them.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "cfg/expr/Expression.h"
#include "cfg/expr/ExpressionPrinter.h"
#include "tests/extensions/ombrix/support/CheckerCases.h"
#include "tests/extensions/ombrix/support/CheckerHost.h"
#include "tests/extensions/ombrix/support/FunctionBuilder.h"
#include "tests/extensions/ombrix/support/Messages.h"

namespace Qor::Ombrix::Testing {
namespace {

using IR::Operator;

const Utility::WideString kPointerArithmetic =
    RuleMessage(u"Don't use pointer arithmetic. Use span instead. ", u"bounds.1", 620413);
const Utility::WideString kDynamicIndex =
    RuleMessage(u"Only index into arrays using constant expressions. ", u"bounds.2", 620414);

Utility::WideString OutOfRange(long long value, long long upper, const std::string& name) {
    return RuleMessage(Wide("Value " + std::to_string(value) + " is outside the bounds (0, " +
                            std::to_string(upper) + ") of variable '" + name +
                            "'. Only index into arrays using constant expressions that are "
                            "within bounds of the array. "),
                       u"bounds.2", 620414);
}

Utility::WideString Decay(const std::string& name) {
    return RuleMessage(Wide("Expression '" + name + "': No array to pointer decay. "), u"bounds.3",
                       620415);
}

Report Arith(const IR::CfgNode* node) {
    return Report{node, 26481, kPointerArithmetic};
}
Report Dynamic(const IR::CfgNode* node) {
    return Report{node, 26482, kDynamicIndex};
}
Report Range(const IR::CfgNode* node, long long value, long long upper, const std::string& name) {
    return Report{node, 26483, OutOfRange(value, upper, name)};
}
Report Decays(const IR::CfgNode* node, const std::string& name) {
    return Report{node, 26485, Decay(name)};
}

// Symbols most cases use: int* p, int i, int a[10].
struct Names {
    explicit Names(FunctionBuilder& b)
        : intPtr(b.PointerTo(b.Int())),
          array10(b.ArrayOf(b.Int(), 10)),
          p(b.Local("p", intPtr)),
          q(b.Local("q", intPtr)),
          i(b.Parameter("i", b.Int())),
          a(b.Local("a", array10)) {}

    IR::Type* intPtr;
    IR::Type* array10;
    IR::Symbol* p;
    IR::Symbol* q;
    IR::Symbol* i;
    IR::Symbol* a;
};

// p + 1, typed as a pointer.
IR::Expression* PointerPlus(FunctionBuilder& b, const Names& n) {
    return b.Binary(Operator::Plus, b.Sym(n.p), b.Const(1), n.intPtr);
}

// a[i], with a written through its Address as front ends do.
IR::Expression* DynamicElement(FunctionBuilder& b, const Names& n) {
    return b.Index(b.AddressOf(b.Sym(n.a)), b.Sym(n.i), b.Int());
}

class BoundsCheckerTest : public ::testing::Test {
protected:
    void Expect(const std::vector<CheckerCase>& cases) {
        ExpectReports(host_, kBoundsExtension, cases);
    }
    CheckerHost host_;
};

TEST_F(BoundsCheckerTest, OpensTheFunctionAndWalksNodesInTopoOrder) {
    Expect({
        {"nodes without expressions",
         [](FunctionBuilder& b) {
             b.Declare(b.Local("x", b.Int()));
             b.Return();
             return std::vector<Report>{};
         }},
        {"the same defect in two nodes is reported at each, in topoId order",
         [](FunctionBuilder& b) {
             Names n(b);
             IR::CfgNode* first = b.Statement(PointerPlus(b, n));
             IR::CfgNode* second = b.Statement(PointerPlus(b, n));
             return std::vector<Report>{Arith(first), Arith(second)};
         }},
        {"an assignment of pointer arithmetic reports once, at the node holding it",
         [](FunctionBuilder& b) {
             Names n(b);
             IR::CfgNode* node = b.Statement(b.Assign(b.Sym(n.q), PointerPlus(b, n)));
             return std::vector<Report>{Arith(node)};
         }},
        {"a null child is skipped and the walk goes on with the next",
         [](FunctionBuilder& b) {
             Names n(b);
             IR::Expression* product =
                 b.Binary(Operator::Multiply, PointerPlus(b, n), PointerPlus(b, n), b.Int());
             FunctionBuilder::ClearChild(product, 0);
             IR::CfgNode* node = b.Statement(product);
             return std::vector<Report>{Arith(node)};
         }},
        {"branch conditions and returned values are walked",
         [](FunctionBuilder& b) {
             Names n(b);
             IR::CfgNode* branch = b.Branch(DynamicElement(b, n));
             b.ContinueFrom(branch, 1);
             IR::CfgNode* ret = b.Return(PointerPlus(b, n));
             return std::vector<Report>{Dynamic(branch), Arith(ret)};
         }},
        {"an arithmetic operator reports before its operands",
         [](FunctionBuilder& b) {
             Names n(b);
             IR::Type* pointers = b.ArrayOf(b.PointerTo(b.Int()), 4);
             IR::Symbol* table = b.Local("table", pointers);
             IR::Expression* element = b.Index(b.AddressOf(b.Sym(table)), b.Sym(n.i), n.intPtr);
             IR::CfgNode* node = b.Statement(b.Unary(Operator::PostIncrement, element, n.intPtr));
             return std::vector<Report>{Arith(node), Dynamic(node)};
         }},
        {"an index reports after its base and its index",
         [](FunctionBuilder& b) {
             Names n(b);
             IR::Expression* e = b.Index(PointerPlus(b, n), DynamicElement(b, n), b.Int());
             IR::CfgNode* node = b.Statement(e);
             return std::vector<Report>{Arith(node), Dynamic(node), Arith(node)};
         }},
    });
}

TEST_F(BoundsCheckerTest, CallsBeginFunctionOnlyEvenWithoutNodes) {
    FunctionBuilder b;
    Names n(b);
    b.Statement(PointerPlus(b, n));
    IR::Cfg& cfg = b.Finish();
    std::vector<IR::CfgNode*> nodes;
    nodes.swap(cfg.nodes_);
    const std::vector<Report> reports = host_.RunBounds(cfg);
    cfg.nodes_.swap(nodes);
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(host_.GetSiteCalls(),
              (std::vector<std::string>{"Begin TypesProfileXtension", "End TypesProfileXtension",
                                        "Begin BoundsProfileXtension"}));
}

TEST_F(BoundsCheckerTest, CallArgumentsAreWalkedOnceTheCallListsThem) {
    // The type checker, registered first, asks each call for its target, which
    // lists the arguments among the call's expressions.
    FunctionBuilder b;
    Names n(b);
    IR::CfgNode* call = b.Call(b.Function("g"), {PointerPlus(b, n)});
    b.Finish();
    EXPECT_EQ(host_.RunBounds(b.Graph()), (std::vector<Report>{Arith(call)}));
}

TEST_F(BoundsCheckerTest, PointerArithmeticIsJudgedByTheExpressionsOwnType) {
    std::vector<CheckerCase> cases;
    for (Operator op :
         {Operator::AssignPlus, Operator::AssignMinus, Operator::Plus, Operator::Minus}) {
        cases.push_back(
            {std::string(IR::ToString(op)) + " typed as a pointer", [op](FunctionBuilder& b) {
                 Names n(b);
                 IR::CfgNode* node = b.Statement(b.Binary(op, b.Sym(n.p), b.Const(2), n.intPtr));
                 return std::vector<Report>{Arith(node)};
             }});
    }
    for (Operator op : {Operator::PreIncrement, Operator::PreDecrement, Operator::PostIncrement,
                        Operator::PostDecrement}) {
        cases.push_back(
            {std::string(IR::ToString(op)) + " typed as a pointer", [op](FunctionBuilder& b) {
                 Names n(b);
                 IR::CfgNode* node = b.Statement(b.Unary(op, b.Sym(n.p), n.intPtr));
                 return std::vector<Report>{Arith(node)};
             }});
    }
    cases.insert(
        cases.end(),
        {
            {"the operands are walked after the report",
             [](FunctionBuilder& b) {
                 Names n(b);
                 IR::CfgNode* node = b.Statement(
                     b.Binary(Operator::Plus, b.Sym(n.p), DynamicElement(b, n), n.intPtr));
                 return std::vector<Report>{Arith(node), Dynamic(node)};
             }},
            {"the difference of two pointers is an integer",
             [](FunctionBuilder& b) {
                 Names n(b);
                 b.Statement(b.Binary(Operator::Minus, b.Sym(n.p), b.Sym(n.q), b.Int()));
                 return std::vector<Report>{};
             }},
            {"a pointer typed through const and an alias",
             [](FunctionBuilder& b) {
                 Names n(b);
                 IR::Type* wrapped = b.AliasOf("IntPtr", b.ConstOf(n.intPtr));
                 IR::CfgNode* node =
                     b.Statement(b.Binary(Operator::Plus, b.Sym(n.p), b.Const(1), wrapped));
                 return std::vector<Report>{Arith(node)};
             }},
            {"other operators typed as a pointer, and arithmetic without a type",
             [](FunctionBuilder& b) {
                 Names n(b);
                 b.Statement(b.Binary(Operator::Multiply, b.Sym(n.p), b.Const(1), n.intPtr));
                 b.Statement(b.Binary(Operator::Plus, b.Sym(n.p), b.Const(1), nullptr));
                 return std::vector<Report>{};
             }},
        });
    Expect(cases);
}

TEST_F(BoundsCheckerTest, IndexingRules) {
    Expect({
        {"an index into a pointer, through volatile, const and alias layers",
         [](FunctionBuilder& b) {
             Names n(b);
             IR::Type* wrapped =
                 b.ConstOf(b.AliasOf("Cursor", b.AliasOf("Raw", b.VolatileOf(n.intPtr))));
             IR::Symbol* cursor = b.Local("cursor", wrapped);
             IR::CfgNode* node = b.Statement(b.Index(b.Sym(cursor), b.Sym(n.i), b.Int()));
             return std::vector<Report>{Arith(node)};
         }},
        {"an index into a pointer reports after what its index holds",
         [](FunctionBuilder& b) {
             Names n(b);
             IR::CfgNode* node = b.Statement(b.Index(b.Sym(n.p), DynamicElement(b, n), b.Int()));
             return std::vector<Report>{Dynamic(node), Arith(node)};
         }},
        {"constant indexes within and outside the bounds",
         [](FunctionBuilder& b) {
             Names n(b);
             auto element = [&](std::int64_t v) {
                 return b.Index(b.AddressOf(b.Sym(n.a)), b.Const(v), b.Int());
             };
             b.Statement(element(0));
             b.Statement(element(9));
             IR::CfgNode* ten = b.Statement(element(10));
             IR::CfgNode* minusOne = b.Statement(element(-1));
             IR::CfgNode* huge = b.Statement(element(INT64_MIN));
             return std::vector<Report>{Range(ten, 10, 9, "a"), Range(minusOne, -1, 9, "a"),
                                        Range(huge, INT64_MIN, 9, "a")};
         }},
        {"an array without elements has the upper bound 0",
         [](FunctionBuilder& b) {
             IR::Symbol* empty = b.Local("empty", b.ArrayOf(b.Int(), 0));
             IR::CfgNode* node =
                 b.Statement(b.Index(b.AddressOf(b.Sym(empty)), b.Const(0), b.Int()));
             return std::vector<Report>{Range(node, 0, 0, "empty")};
         }},
        {"a const array reached through an alias, written without an Address",
         [](FunctionBuilder& b) {
             IR::Type* table = b.ConstOf(b.AliasOf("Table", b.ArrayOf(b.Int(), 3)));
             IR::Symbol* t = b.Local("t", table);
             IR::CfgNode* node = b.Statement(b.Index(b.Sym(t), b.Const(3), b.Int()));
             return std::vector<Report>{Range(node, 3, 2, "t")};
         }},
        {"the array's name is its expression as printed",
         [](FunctionBuilder& b) {
             IR::Type* holder = b.Class("Holder", 40);
             IR::Symbol* values = b.Field(holder, "values", b.ArrayOf(b.Int(), 10));
             IR::Symbol* h = b.Local("h", holder);
             IR::Expression* base = b.Member(Operator::Dot, b.Sym(h), values);
             IR::CfgNode* node = b.Statement(b.Index(base, b.Const(12), b.Int()));
             return std::vector<Report>{Range(node, 12, 9, IR::Print(base, 1))};
         }},
        {"indexes that are not Constant expressions",
         [](FunctionBuilder& b) {
             Names n(b);
             IR::CfgNode* bySymbol = b.Statement(DynamicElement(b, n));
             IR::Expression* castConstant = b.Unary(Operator::StaticCast, b.Const(1), b.Int());
             IR::CfgNode* byCast = b.Statement(b.Index(b.Sym(n.a), castConstant, b.Int()));
             return std::vector<Report>{Dynamic(bySymbol), Dynamic(byCast)};
         }},
        {"exactly one Address is looked through",
         [](FunctionBuilder& b) {
             Names n(b);
             IR::Expression* twice = b.AddressOf(b.AddressOf(b.Sym(n.a)));
             IR::CfgNode* node = b.Statement(b.Index(twice, b.Const(1), b.Int()));
             return std::vector<Report>{Decays(node, "a"), Arith(node)};
         }},
        {"casts of the base are not looked through",
         [](FunctionBuilder& b) {
             Names n(b);
             IR::Expression* cast = b.Unary(Operator::StaticCast, b.Sym(n.a), n.intPtr);
             IR::CfgNode* node = b.Statement(b.Index(cast, b.Const(1), b.Int()));
             return std::vector<Report>{Arith(node)};
         }},
        {"an index into a class object reports only what base and index hold",
         [](FunctionBuilder& b) {
             Names n(b);
             IR::Symbol* object = b.Local("object", b.Class("Vector", 24));
             IR::CfgNode* node = b.Statement(b.Index(b.Sym(object), PointerPlus(b, n), b.Int()));
             return std::vector<Report>{Arith(node)};
         }},
        {"a missing index ends the rule before anything below it is walked",
         [](FunctionBuilder& b) {
             Names n(b);
             IR::Expression* e = b.Index(PointerPlus(b, n), b.Sym(n.i), b.Int());
             FunctionBuilder::ClearChild(e, 1);
             b.Statement(e);
             return std::vector<Report>{};
         }},
        {"a base without a type gets no report of its own",
         [](FunctionBuilder& b) {
             Names n(b);
             IR::Expression* untyped = b.Binary(Operator::Plus, b.Sym(n.p), b.Const(1), nullptr);
             b.Statement(b.Index(untyped, b.Sym(n.i), b.Int()));
             return std::vector<Report>{};
         }},
    });
}

TEST_F(BoundsCheckerTest, DecayRule) {
    Expect({
        {"the address of an array",
         [](FunctionBuilder& b) {
             Names n(b);
             IR::CfgNode* node = b.Statement(b.AddressOf(b.Sym(n.a)));
             return std::vector<Report>{Decays(node, "a")};
         }},
        {"the address of a const array and of an array behind an alias",
         [](FunctionBuilder& b) {
             IR::Symbol* c = b.Local("c", b.ConstOf(b.ArrayOf(b.Int(), 4)));
             IR::Symbol* d = b.Local("d", b.AliasOf("Row", b.ArrayOf(b.Int(), 4)));
             IR::CfgNode* first = b.Statement(b.AddressOf(b.Sym(c)));
             IR::CfgNode* second = b.Statement(b.AddressOf(b.Sym(d)));
             return std::vector<Report>{Decays(first, "c"), Decays(second, "d")};
         }},
        {"the address of a scalar, a pointer or a class object; the operand is still walked",
         [](FunctionBuilder& b) {
             Names n(b);
             IR::Symbol* object = b.Local("object", b.Class("Widget", 8));
             b.Statement(b.AddressOf(b.Sym(n.i)));
             b.Statement(b.AddressOf(b.Sym(n.p)));
             b.Statement(b.AddressOf(b.Sym(object)));
             IR::Expression* pointer = b.Unary(Operator::Dereference, PointerPlus(b, n), b.Int());
             IR::CfgNode* walked = b.Statement(b.AddressOf(pointer));
             return std::vector<Report>{Arith(walked)};
         }},
        {"the address of an array element",
         [](FunctionBuilder& b) {
             Names n(b);
             IR::CfgNode* node = b.Statement(b.AddressOf(DynamicElement(b, n)));
             return std::vector<Report>{Dynamic(node)};
         }},
        {"the decay comes before what its operand holds",
         [](FunctionBuilder& b) {
             IR::Type* cell = b.Class("Cell", 16);
             IR::Symbol* slots = b.Field(cell, "slots", b.ArrayOf(b.Int(), 4));
             IR::Symbol* cells = b.Local("cells", b.ArrayOf(cell, 10));
             IR::Expression* outOfRange = b.Index(b.AddressOf(b.Sym(cells)), b.Const(12), cell);
             IR::Expression* member = b.Member(Operator::Dot, outOfRange, slots);
             IR::CfgNode* node = b.Statement(b.AddressOf(member));
             return std::vector<Report>{Decays(node, IR::Print(member, 1)),
                                        Range(node, 12, 9, "cells")};
         }},
        {"an Address without an operand",
         [](FunctionBuilder& b) {
             Names n(b);
             IR::Expression* address = b.AddressOf(PointerPlus(b, n));
             FunctionBuilder::ClearChild(address, 0);
             b.Statement(address);
             return std::vector<Report>{};
         }},
    });
}

TEST_F(BoundsCheckerTest, DeepExpressionTreesAreWalkedWithoutRecursion) {
    constexpr int kDepth = 100000;
    FunctionBuilder b;
    Names n(b);
    // - - ... - a[i]
    IR::Expression* negations = DynamicElement(b, n);
    // & & ... & a
    IR::Expression* addresses = b.AddressOf(b.Sym(n.a));
    // x[0][0]...[0] over a class object: no findings, but as deep.
    IR::Type* object = b.Class("Grid", 8);
    IR::Expression* indexes = b.Sym(b.Local("grid", object));
    for (int level = 0; level < kDepth; ++level) {
        negations = b.Unary(Operator::Negate, negations, b.Int());
        addresses = b.AddressOf(addresses, n.intPtr);
        indexes = b.Index(indexes, b.Const(0), object);
    }
    IR::CfgNode* first = b.Statement(negations);
    IR::CfgNode* second = b.Statement(addresses);
    b.Statement(indexes);
    b.Finish();
    EXPECT_EQ(host_.RunBounds(b.Graph()),
              (std::vector<Report>{Dynamic(first), Decays(second, "a")}));
}

}  // namespace
}  // namespace Qor::Ombrix::Testing
