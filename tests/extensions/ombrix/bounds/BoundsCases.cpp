/*
 * Builds the bounds checker's case tables. Each CheckerCase pairs a description with a lambda that
 * builds a small function through a FunctionBuilder and returns the reports expected for it, in
 * the order they must arrive. Names creates p, q, i and a; PointerPlus gives p + 1 and
 * DynamicElement gives a[i]. Arith, Dynamic, Range and Decays turn a node into the expected report
 * for that rule. The order inside each expected vector records the walk order: nodes by topoId,
 * and within a node the order in which each operator reports relative to its operands. The cases
 * that clear a child with ClearChild also carry kNotStorable.
 */
#include "tests/extensions/ombrix/bounds/BoundsCases.h"

#include <string>
#include <vector>

namespace Qor::Ombrix::Testing {

using namespace Bounds;

std::vector<CheckerCase> BoundsTraversalCases() {
    return std::vector<CheckerCase>{
        {"nodes without expressions",
         [](FunctionBuilder& b) {
             // A declaration and a bare return hold no expression the rules look at, so nothing is
             // expected.
             b.Declare(b.Local("x", b.Int()));
             b.Return();
             return std::vector<Report>{};
         }},
        {"the same defect in two nodes is reported at each, in topoId order",
         [](FunctionBuilder& b) {
             Names n(b);
             // Each Statement gets its own p + 1 tree, and the expected vector lists the first
             // node before the second.
             IR::CfgNode* first = b.Statement(PointerPlus(b, n));
             IR::CfgNode* second = b.Statement(PointerPlus(b, n));
             return std::vector<Report>{Arith(first), Arith(second)};
         }},
        {"an assignment of pointer arithmetic reports once, at the node holding it",
         [](FunctionBuilder& b) {
             Names n(b);
             // For q = p + 1 only the inner p + 1 reports, so the assignment itself adds no
             // report.
             IR::CfgNode* node = b.Statement(b.Assign(b.Sym(n.q), PointerPlus(b, n)));
             return std::vector<Report>{Arith(node)};
         }},
        {"a null child is skipped and the walk goes on with the next",
         [](FunctionBuilder& b) {
             Names n(b);
             IR::Expression* product =
                 b.Binary(Operator::Multiply, PointerPlus(b, n), PointerPlus(b, n), b.Int());
             // Operand 0 of the product is cleared, leaving only the right-hand p + 1 to report.
             // The multiply, typed int, adds nothing of its own.
             FunctionBuilder::ClearChild(product, 0);
             IR::CfgNode* node = b.Statement(product);
             return std::vector<Report>{Arith(node)};
         },
         kNotStorable},
        {"branch conditions and returned values are walked",
         [](FunctionBuilder& b) {
             Names n(b);
             // The branch condition a[i] reports Dynamic at the branch. The return that follows is
             // a separate node and reports Arith for its p + 1.
             IR::CfgNode* branch = b.Branch(DynamicElement(b, n));
             b.ContinueFrom(branch, 1);
             IR::CfgNode* ret = b.Return(PointerPlus(b, n));
             return std::vector<Report>{Dynamic(branch), Arith(ret)};
         }},
        {"an arithmetic operator reports before its operands",
         [](FunctionBuilder& b) {
             Names n(b);
             // table[i] is typed int*, so the post-increment over it is pointer arithmetic. Its
             // Arith comes first, then the operand's non-constant index gives Dynamic.
             IR::Type* pointers = b.ArrayOf(b.PointerTo(b.Int()), 4);
             IR::Symbol* table = b.Local("table", pointers);
             IR::Expression* element = b.Index(b.AddressOf(b.Sym(table)), b.Sym(n.i), n.intPtr);
             IR::CfgNode* node =
                 b.Statement(b.Binary(Operator::PostIncrement, element, b.Const(1), n.intPtr));
             return std::vector<Report>{Arith(node), Dynamic(node)};
         }},
        {"an index reports after its base and its index",
         [](FunctionBuilder& b) {
             Names n(b);
             // (p + 1)[a[i]] expects Arith for the base and Dynamic for the index. A second Arith
             // follows for the index itself, because its base is pointer-typed and an Index
             // reports after its children.
             IR::Expression* e = b.Index(PointerPlus(b, n), DynamicElement(b, n), b.Int());
             IR::CfgNode* node = b.Statement(e);
             return std::vector<Report>{Arith(node), Dynamic(node), Arith(node)};
         }},
    };
}

// Eight generated cases, one for each operator named by IR::ToString, each expecting a single
// Arith; four hand-written cases follow.
std::vector<CheckerCase> PointerArithmeticCases() {
    std::vector<CheckerCase> cases;
    // All eight take two operands (increments carry their step).
    for (Operator op : {Operator::AssignPlus, Operator::AssignMinus, Operator::PreIncrement,
                        Operator::PreDecrement, Operator::PostIncrement, Operator::PostDecrement,
                        Operator::Plus, Operator::Minus}) {
        cases.push_back(
            {std::string(IR::ToString(op)) + " typed as a pointer", [op](FunctionBuilder& b) {
                 Names n(b);
                 IR::CfgNode* node = b.Statement(b.Binary(op, b.Sym(n.p), b.Const(1), n.intPtr));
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
                 // p - q typed as int gives no report, so the expression's own type decides, not
                 // the pointer operands.
                 b.Statement(b.Binary(Operator::Minus, b.Sym(n.p), b.Sym(n.q), b.Int()));
                 return std::vector<Report>{};
             }},
            {"a pointer typed through const and an alias",
             [](FunctionBuilder& b) {
                 Names n(b);
                 // A const int* behind an alias still counts as a pointer: both layers are looked
                 // through.
                 IR::Type* wrapped = b.AliasOf("IntPtr", b.ConstOf(n.intPtr));
                 IR::CfgNode* node =
                     b.Statement(b.Binary(Operator::Plus, b.Sym(n.p), b.Const(1), wrapped));
                 return std::vector<Report>{Arith(node)};
             }},
            {"other operators typed as a pointer, and arithmetic without a type",
             [](FunctionBuilder& b) {
                 Names n(b);
                 // A multiply typed as a pointer is not arithmetic the rule covers. A Plus with a
                 // null type cannot be judged, so neither reports.
                 b.Statement(b.Binary(Operator::Multiply, b.Sym(n.p), b.Const(1), n.intPtr));
                 b.Statement(b.Binary(Operator::Plus, b.Sym(n.p), b.Const(1), nullptr));
                 return std::vector<Report>{};
             }},
        });
    return cases;
}

std::vector<CheckerCase> IndexingCases() {
    return std::vector<CheckerCase>{
        {"an index into a pointer, through volatile, const and alias layers",
         [](FunctionBuilder& b) {
             Names n(b);
             // The const, alias, alias and volatile layers are stripped down to int*. Indexing a
             // pointer gives Arith, and i gives no Dynamic here because Dynamic applies to arrays.
             IR::Type* wrapped =
                 b.ConstOf(b.AliasOf("Cursor", b.AliasOf("Raw", b.VolatileOf(n.intPtr))));
             IR::Symbol* cursor = b.Local("cursor", wrapped);
             IR::CfgNode* node = b.Statement(b.Index(b.Sym(cursor), b.Sym(n.i), b.Int()));
             return std::vector<Report>{Arith(node)};
         }},
        {"an index into a pointer reports after what its index holds",
         [](FunctionBuilder& b) {
             Names n(b);
             // p[a[i]]: the inner index's Dynamic comes before the outer Arith.
             IR::CfgNode* node = b.Statement(b.Index(b.Sym(n.p), DynamicElement(b, n), b.Int()));
             return std::vector<Report>{Dynamic(node), Arith(node)};
         }},
        {"constant indexes within and outside the bounds",
         [](FunctionBuilder& b) {
             Names n(b);
             // Builds a[v] through its Address, as DynamicElement does, but with a constant index.
             auto element = [&](std::int64_t v) {
                 return b.Index(b.AddressOf(b.Sym(n.a)), b.Const(v), b.Int());
             };
             // Indexes 0 and 9 lie within int[10] and report nothing.
             b.Statement(element(0));
             b.Statement(element(9));
             // 10, -1 and INT64_MIN are outside. The upper bound in each message is the size minus
             // one, 10 - 1 = 9, and the value is carried unchanged.
             IR::CfgNode* ten = b.Statement(element(10));
             IR::CfgNode* minusOne = b.Statement(element(-1));
             IR::CfgNode* huge = b.Statement(element(INT64_MIN));
             return std::vector<Report>{Range(ten, 10, 9, "a"), Range(minusOne, -1, 9, "a"),
                                        Range(huge, INT64_MIN, 9, "a")};
         }},
        {"an array without elements has the upper bound 0",
         [](FunctionBuilder& b) {
             // With zero elements the upper bound is reported as 0, not 0 - 1 = -1, and index 0 is
             // still out of range.
             IR::Symbol* empty = b.Local("empty", b.ArrayOf(b.Int(), 0));
             IR::CfgNode* node =
                 b.Statement(b.Index(b.AddressOf(b.Sym(empty)), b.Const(0), b.Int()));
             return std::vector<Report>{Range(node, 0, 0, "empty")};
         }},
        {"a const array reached through an alias, written without an Address",
         [](FunctionBuilder& b) {
             IR::Type* table = b.ConstOf(b.AliasOf("Table", b.ArrayOf(b.Int(), 3)));
             IR::Symbol* t = b.Local("t", table);
             // t has type const alias of int[3] and is indexed with no Address. Index 3 is past
             // the upper bound 3 - 1 = 2.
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
             // The name in the message is IR::Print(base, 1) of the member base. values has 10
             // elements, so index 12 exceeds the upper bound 9.
             return std::vector<Report>{Range(node, 12, 9, IR::Print(base, 1))};
         }},
        {"indexes that are not Constant expressions",
         [](FunctionBuilder& b) {
             Names n(b);
             IR::CfgNode* bySymbol = b.Statement(DynamicElement(b, n));
             // A cast of a constant is not a Constant expression, so a[static_cast 1] is Dynamic
             // like a[i].
             IR::Expression* castConstant = b.Unary(Operator::StaticCast, b.Const(1), b.Int());
             IR::CfgNode* byCast = b.Statement(b.Index(b.Sym(n.a), castConstant, b.Int()));
             return std::vector<Report>{Dynamic(bySymbol), Dynamic(byCast)};
         }},
        {"exactly one Address is looked through",
         [](FunctionBuilder& b) {
             Names n(b);
             // Only the outer Address is stripped. The inner &a decays, and the base left is not
             // an array, so the index reports Arith.
             IR::Expression* twice = b.AddressOf(b.AddressOf(b.Sym(n.a)));
             IR::CfgNode* node = b.Statement(b.Index(twice, b.Const(1), b.Int()));
             return std::vector<Report>{Decays(node, "a"), Arith(node)};
         }},
        {"casts of the base are not looked through",
         [](FunctionBuilder& b) {
             Names n(b);
             // The cast is not looked through, and its int* type makes the index Arith, with no
             // Range or Dynamic.
             IR::Expression* cast = b.Unary(Operator::StaticCast, b.Sym(n.a), n.intPtr);
             IR::CfgNode* node = b.Statement(b.Index(cast, b.Const(1), b.Int()));
             return std::vector<Report>{Arith(node)};
         }},
        {"an index into a class object reports only what base and index hold",
         [](FunctionBuilder& b) {
             Names n(b);
             IR::Symbol* object = b.Local("object", b.Class("Vector", 24));
             // A class-typed base adds nothing; only the p + 1 in the index reports.
             IR::CfgNode* node = b.Statement(b.Index(b.Sym(object), PointerPlus(b, n), b.Int()));
             return std::vector<Report>{Arith(node)};
         }},
        {"a missing index ends the rule before anything below it is walked",
         [](FunctionBuilder& b) {
             Names n(b);
             IR::Expression* e = b.Index(PointerPlus(b, n), b.Sym(n.i), b.Int());
             // With the index cleared the rule returns before walking, so even the base's p + 1
             // gives no Arith.
             FunctionBuilder::ClearChild(e, 1);
             b.Statement(e);
             return std::vector<Report>{};
         },
         kNotStorable},
        {"a base without a type gets no report of its own",
         [](FunctionBuilder& b) {
             Names n(b);
             // The untyped p + 1 gives no Arith. The index over it is not into an array, so i
             // gives no Dynamic.
             IR::Expression* untyped = b.Binary(Operator::Plus, b.Sym(n.p), b.Const(1), nullptr);
             b.Statement(b.Index(untyped, b.Sym(n.i), b.Int()));
             return std::vector<Report>{};
         }},
    };
}

std::vector<CheckerCase> DecayCases() {
    return std::vector<CheckerCase>{
        {"the address of an array",
         [](FunctionBuilder& b) {
             Names n(b);
             // &a with a as int[10] decays, and the message names "a".
             IR::CfgNode* node = b.Statement(b.AddressOf(b.Sym(n.a)));
             return std::vector<Report>{Decays(node, "a")};
         }},
        {"the address of a const array and of an array behind an alias",
         [](FunctionBuilder& b) {
             // Const and alias layers over the array are looked through, so both c and d decay.
             IR::Symbol* c = b.Local("c", b.ConstOf(b.ArrayOf(b.Int(), 4)));
             IR::Symbol* d = b.Local("d", b.AliasOf("Row", b.ArrayOf(b.Int(), 4)));
             IR::CfgNode* first = b.Statement(b.AddressOf(b.Sym(c)));
             IR::CfgNode* second = b.Statement(b.AddressOf(b.Sym(d)));
             return std::vector<Report>{Decays(first, "c"), Decays(second, "d")};
         }},
        {"the address of a whole array is typed as a pointer to it: no decay",
         [](FunctionBuilder& b) {
             IR::Type* row = b.ArrayOf(b.Int(), 4);
             IR::Type* grid = b.ArrayOf(row, 3);
             IR::Symbol* r = b.Local("r", b.ConstOf(row));
             IR::Symbol* g = b.Local("g", grid);
             // An Address typed as a pointer to the whole operand type, const included, is not a
             // decay.
             b.Statement(b.AddressOf(b.Sym(r), b.PointerTo(b.ConstOf(row))));
             b.Statement(b.AddressOf(b.Sym(g), b.PointerTo(grid)));
             // The outer array of `int[3][4]` decaying to `int(*)[4]`.
             IR::CfgNode* outer = b.Statement(b.AddressOf(b.Sym(g), b.PointerTo(row)));
             return std::vector<Report>{Decays(outer, "g")};
         }},
        {"the address of a scalar, a pointer or a class object; the operand is still walked",
         [](FunctionBuilder& b) {
             Names n(b);
             IR::Symbol* object = b.Local("object", b.Class("Widget", 8));
             // Addresses of a scalar, a pointer and a class object give nothing. The last Address
             // still walks its operand and finds p + 1.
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
             // &a[i] takes the address of an element, not of an array, so only the index's Dynamic
             // remains.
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
             // The decay of cells[12].slots, named by its printed form, comes before the Range for
             // index 12 against cells' upper bound 10 - 1 = 9.
             return std::vector<Report>{Decays(node, IR::Print(member, 1)),
                                        Range(node, 12, 9, "cells")};
         }},
        {"an Address without an operand",
         [](FunctionBuilder& b) {
             Names n(b);
             IR::Expression* address = b.AddressOf(PointerPlus(b, n));
             // With its operand cleared the Address reports nothing, and the p + 1 built for it is
             // never walked.
             FunctionBuilder::ClearChild(address, 0);
             b.Statement(address);
             return std::vector<Report>{};
         },
         kNotStorable},
    };
}

}  // namespace Qor::Ombrix::Testing
