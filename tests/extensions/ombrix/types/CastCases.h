/*
 * Declares the four cast case tables and, in namespace Casts, what their cases share: one expected
 * message per cast rule, one Report helper per rule id, the Classes set of types and locals, and
 * Cast, which builds a cast as a unary expression. The cases compare whole reports against these
 * helpers, so each message here has to match the checker's text exactly.
 */
#pragma once

// The cast rules' cases: small functions and the reports expected for them,
// with the helpers that build them.

#include <string>
#include <vector>

#include "cfg/expr/Expression.h"
#include "tests/extensions/ombrix/support/CheckerCases.h"
#include "tests/extensions/ombrix/support/CheckerHost.h"
#include "tests/extensions/ombrix/support/FunctionBuilder.h"
#include "tests/extensions/ombrix/support/Messages.h"

namespace Qor::Ombrix::Testing::Casts {

using IR::CastKind;
using IR::Operator;

// Each message is built once with RuleMessage, the rule text followed by its tag and help address.
inline const Utility::WideString kReinterpret =
    RuleMessage(u"Don't use reinterpret_cast. ", u"type.1", 620417);
inline const Utility::WideString kDowncast =
    RuleMessage(u"Don't use static_cast downcasts. Use dynamic_cast instead. ", u"type.2", 620418);
inline const Utility::WideString kConstCast =
    RuleMessage(u"Don't use const_cast to cast away const. ", u"type.3", 620419);
inline const Utility::WideString kCStyle = RuleMessage(
    u"Don't use C-style casts that would perform a static_cast downcast, "
    u"const_cast, or reinterpret_cast. ",
    u"type.4", 620420);

// Each helper pairs a node with one rule id and that rule's message, the shape Report comparisons
// expect.
inline Report Reinterpret(const IR::CfgNode* node) {
    return Report{node, 26490, kReinterpret};
}
inline Report Downcast(const IR::CfgNode* node) {
    return Report{node, 26491, kDowncast};
}
inline Report ConstAway(const IR::CfgNode* node) {
    return Report{node, 26492, kConstCast};
}
inline Report CStyle(const IR::CfgNode* node) {
    return Report{node, 26493, kCStyle};
}

// class Base; class Derived : Base; class Other; and a few values of them.
struct Classes {
    // Members are initialised in their declaration order, not the order of this list; base must
    // stay declared before derived, and the pointer types before the locals that use them.
    explicit Classes(FunctionBuilder& b)
        : base(b.Class("Base", 8)),
          derived(b.Class("Derived", 16, {base})),
          other(b.Class("Other", 8)),
          basePtr(b.PointerTo(base)),
          derivedPtr(b.PointerTo(derived)),
          intPtr(b.PointerTo(b.Int())),
          constIntPtr(b.PointerTo(b.ConstOf(b.Int()))),
          pBase(b.Local("pBase", basePtr)),
          pDerived(b.Local("pDerived", derivedPtr)),
          pOther(b.Local("pOther", b.PointerTo(other))),
          pInt(b.Local("pInt", intPtr)),
          pConstInt(b.Local("pConstInt", constIntPtr)),
          d(b.Local("d", b.Double())),
          n(b.Local("n", b.Int())) {}

    IR::Type* base;
    IR::Type* derived;
    IR::Type* other;
    IR::Type* basePtr;
    IR::Type* derivedPtr;
    IR::Type* intPtr;
    IR::Type* constIntPtr;
    IR::Symbol* pBase;
    IR::Symbol* pDerived;
    IR::Symbol* pOther;
    IR::Symbol* pInt;
    IR::Symbol* pConstInt;
    IR::Symbol* d;
    IR::Symbol* n;
};

// Pointer is the default kind; value conversions and other cases pass their own kind.
inline IR::Expression* Cast(FunctionBuilder& b, Operator op, IR::Expression* operand,
                            IR::Type* type, CastKind kind = CastKind::Pointer) {
    return b.Unary(op, operand, type, kind);
}

}  // namespace Qor::Ombrix::Testing::Casts

namespace Qor::Ombrix::Testing {

// Tables of small functions and the type checker's cast reports for them.
std::vector<CheckerCase> CastKindCases();
std::vector<CheckerCase> CStyleCastCases();
std::vector<CheckerCase> CastPlacementCases();
std::vector<CheckerCase> CastLocationCases();

}  // namespace Qor::Ombrix::Testing
