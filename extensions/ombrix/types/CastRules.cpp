/*
 * Maps the four checked cast kinds to their rules and reports them through ReportDefect. Each
 * rule's message text, with its rule link, is built once and reused. HasUsableLocation is the gate
 * that callers check before calling CheckCast.
 */
#include "extensions/ombrix/types/CastRules.h"

#include "cfg/cfg/CfgNode.h"
#include "cfg/cfg/Location.h"
#include "cfg/expr/CastTests.h"
#include "cfg/expr/Expression.h"
#include "cfg/type/Type.h"
#include "extensions/ombrix/DefectIds.h"
#include "extensions/ombrix/DefectReport.h"
#include "extensions/ombrix/HelpLink.h"
#include "qorx/QorxApi.h"

namespace Qor::Ombrix {

namespace {

// Function-local statics are built on the first call and then returned by reference for the rest
// of the run; the other three messages follow the same pattern.
const Qorx::WideString& ReinterpretCastMessage() {
    static const Qorx::WideString message =
        WithRuleLink(u"Don't use reinterpret_cast. ", u"type.1", HelpLinks::Type1);
    return message;
}

const Qorx::WideString& StaticDowncastMessage() {
    static const Qorx::WideString message =
        WithRuleLink(u"Don't use static_cast downcasts. Use dynamic_cast instead. ", u"type.2",
                     HelpLinks::Type2);
    return message;
}

const Qorx::WideString& ConstCastMessage() {
    static const Qorx::WideString message =
        WithRuleLink(u"Don't use const_cast to cast away const. ", u"type.3", HelpLinks::Type3);
    return message;
}

const Qorx::WideString& CStyleCastMessage() {
    static const Qorx::WideString message = WithRuleLink(
        u"Don't use C-style casts that would perform a static_cast downcast, "
        u"const_cast, or reinterpret_cast. ",
        u"type.4", HelpLinks::Type4);
    return message;
}

}  // namespace

// Compiler-generated nodes are never reported, and neither is a node with no location or one whose
// file name is empty.
bool HasUsableLocation(const IR::CfgNode& node) {
    if ((node.GetFlags() & IR::kNodeCompilerGenerated) != 0) {
        return false;
    }
    const IR::Location* location = node.GetLocation();
    return location != nullptr && !location->fileName.empty();
}

// Each call reports at most one defect. A reinterpret_cast is reported unconditionally, and a
// static_cast or const_cast only when its test holds.
void CheckCast(Qorx::AnalysisExtension& extension, IR::CfgNode* node, const IR::Expression& cast) {
    switch (cast.GetKind()) {
        case IR::Operator::StaticCast:
            if (IR::MayBeDowncast(cast)) {
                ReportDefect(extension, node, DefectIds::NoStaticDowncast, StaticDowncastMessage());
            }
            break;
        case IR::Operator::ReinterpretCast:
            ReportDefect(extension, node, DefectIds::NoReinterpretCast, ReinterpretCastMessage());
            break;
        case IR::Operator::ConstCast:
            if (IR::RemovesConst(cast)) {
                ReportDefect(extension, node, DefectIds::NoConstCast, ConstCastMessage());
            }
            break;
        case IR::Operator::TypeCast:
            // The `||` short-circuits, so a C-style cast that both removes const and may downcast
            // is still reported once.
            if (IR::RemovesConst(cast) || IR::MayBeDowncast(cast)) {
                ReportDefect(extension, node, DefectIds::NoCstyleCast, CStyleCastMessage());
            }
            break;
        // Other operators, including dynamic_cast, report nothing.
        default:
            break;
    }
}

}  // namespace Qor::Ombrix
