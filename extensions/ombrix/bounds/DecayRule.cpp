#include "extensions/ombrix/bounds/DecayRule.h"

#include <string>
#include <string_view>

#include "cfg/expr/Expression.h"
#include "cfg/expr/ExpressionPrinter.h"
#include "cfg/type/Type.h"
#include "extensions/ombrix/DefectIds.h"
#include "extensions/ombrix/DefectReport.h"
#include "extensions/ombrix/HelpLink.h"
#include "qorx/Format.h"

namespace Qor::Ombrix {

namespace {

// Argument: the operand's name.
const Qorx::WideString& DecayFormat() {
    static const Qorx::WideString format = WithRuleLink(
        u"Expression '%s': No array to pointer decay. ", u"bounds.3", HelpLinks::Bounds3);
    return format;
}

}  // namespace

IR::Expression* CheckDecay(Qorx::AnalysisExtension& extension, IR::CfgNode* node,
                           const IR::Expression& address) {
    IR::Expression* operand = address.GetChildCount() > 0 ? address.GetChild(0) : nullptr;
    if (operand == nullptr) {
        return nullptr;
    }
    const IR::Type* type = operand->GetType();
    if (type != nullptr && type->IsArray()) {
        const std::string printed = IR::Print(operand, IR::kPrintDefault);
        const Qorx::WideString name = Qorx::Widen(std::string_view(printed));
        const Qorx::WideString message = Qorx::Format(DecayFormat().c_str(), name.c_str());
        ReportDefect(extension, node, DefectIds::NoArrayToPointerDecay, message);
    }
    return operand;
}

}  // namespace Qor::Ombrix
