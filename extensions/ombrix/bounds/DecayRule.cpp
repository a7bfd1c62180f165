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

// `&a` is typed as a pointer to the array itself: the bound stays in the
// type, so it is no decay. A decay is typed as a pointer to the element (for
// `int[3][4]` the element is `int[4]`, which differs from the operand).
bool IsWholeArrayAddress(const IR::Expression& address, const IR::Type& operandType) {
    const IR::Type* type = address.GetType();
    if (type == nullptr || !type->IsPointer()) {
        return false;
    }
    const IR::Type* pointee = type->GetPointee();
    return pointee != nullptr && IR::AreEquivalent(pointee, &operandType);
}

}  // namespace

IR::Expression* CheckDecay(Qorx::AnalysisExtension& extension, IR::CfgNode* node,
                           const IR::Expression& address) {
    IR::Expression* operand = address.GetChildCount() > 0 ? address.GetChild(0) : nullptr;
    if (operand == nullptr) {
        return nullptr;
    }
    const IR::Type* type = operand->GetType();
    if (type != nullptr && type->IsArray() && !IsWholeArrayAddress(address, *type)) {
        const std::string printed = IR::Print(operand, IR::kPrintDefault);
        const Qorx::WideString name = Qorx::Widen(std::string_view(printed));
        const Qorx::WideString message = Qorx::Format(DecayFormat().c_str(), name.c_str());
        ReportDefect(extension, node, DefectIds::NoArrayToPointerDecay, message);
    }
    return operand;
}

}  // namespace Qor::Ombrix
