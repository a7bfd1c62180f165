#pragma once

// The bounds checker's cases: small functions and the reports expected for
// them, with the helpers that build them. Shared by the bounds tests and the
// stored-graph test.

#include <string>
#include <utility>
#include <vector>

#include "cfg/expr/Expression.h"
#include "cfg/expr/ExpressionPrinter.h"
#include "tests/extensions/ombrix/support/CheckerCases.h"
#include "tests/extensions/ombrix/support/CheckerHost.h"
#include "tests/extensions/ombrix/support/FunctionBuilder.h"
#include "tests/extensions/ombrix/support/Messages.h"

namespace Qor::Ombrix::Testing::Bounds {

using IR::Operator;

inline const Utility::WideString kPointerArithmetic =
    RuleMessage(u"Don't use pointer arithmetic. Use span instead. ", u"bounds.1", 620413);
inline const Utility::WideString kDynamicIndex =
    RuleMessage(u"Only index into arrays using constant expressions. ", u"bounds.2", 620414);

inline Utility::WideString OutOfRange(long long value, long long upper, const std::string& name) {
    return RuleMessage(Wide("Value " + std::to_string(value) + " is outside the bounds (0, " +
                            std::to_string(upper) + ") of variable '" + name +
                            "'. Only index into arrays using constant expressions that are "
                            "within bounds of the array. "),
                       u"bounds.2", 620414);
}

inline Utility::WideString Decay(const std::string& name) {
    return RuleMessage(Wide("Expression '" + name + "': No array to pointer decay. "), u"bounds.3",
                       620415);
}

inline Report Arith(const IR::CfgNode* node) {
    return Report{node, 26481, kPointerArithmetic};
}
inline Report Dynamic(const IR::CfgNode* node) {
    return Report{node, 26482, kDynamicIndex};
}
inline Report Range(const IR::CfgNode* node, long long value, long long upper,
                    const std::string& name) {
    return Report{node, 26483, OutOfRange(value, upper, name)};
}
inline Report Decays(const IR::CfgNode* node, const std::string& name) {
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
inline IR::Expression* PointerPlus(FunctionBuilder& b, const Names& n) {
    return b.Binary(Operator::Plus, b.Sym(n.p), b.Const(1), n.intPtr);
}

// a[i], with a written through its Address as front ends do.
inline IR::Expression* DynamicElement(FunctionBuilder& b, const Names& n) {
    return b.Index(b.AddressOf(b.Sym(n.a)), b.Sym(n.i), b.Int());
}

}  // namespace Qor::Ombrix::Testing::Bounds

namespace Qor::Ombrix::Testing {

// Tables of small functions and the bounds checker's reports for them.
std::vector<CheckerCase> BoundsTraversalCases();
std::vector<CheckerCase> PointerArithmeticCases();
std::vector<CheckerCase> IndexingCases();
std::vector<CheckerCase> DecayCases();

}  // namespace Qor::Ombrix::Testing
