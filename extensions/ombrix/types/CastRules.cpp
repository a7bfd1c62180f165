#include "extensions/ombrix/types/CastRules.h"

#include "cfg/cfg/CfgNode.h"
#include "cfg/cfg/Location.h"
#include "cfg/expr/Expression.h"
#include "cfg/type/Type.h"
#include "extensions/ombrix/DefectIds.h"
#include "extensions/ombrix/DefectReport.h"
#include "extensions/ombrix/HelpLink.h"
#include "qorx/QorxApi.h"

namespace Qor::Ombrix {

namespace {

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

const IR::Expression* FirstChild(const IR::Expression& cast) {
    return cast.GetChildCount() > 0 ? cast.GetChild(0) : nullptr;
}

// An operand typed as an array (a string literal) is read as the pointer to
// its first element.
bool IsIndirect(const IR::Type& type) {
    return type.IsPointerOrReference() || type.IsArray();
}

// Every pointer, reference and array level stripped; null when a level has no
// pointee.
const IR::Type* StripIndirection(const IR::Type* type) {
    while (IsIndirect(*type)) {
        type = type->GetPointee();
        if (type == nullptr) {
            return nullptr;
        }
    }
    return type;
}

}  // namespace

bool HasUsableLocation(const IR::CfgNode& node) {
    if ((node.GetFlags() & IR::kNodeCompilerGenerated) != 0) {
        return false;
    }
    const IR::Location* location = node.GetLocation();
    return location != nullptr && !location->fileName.empty();
}

bool MayBeDowncast(const IR::Expression& cast) {
    const IR::Type* target = cast.GetType();
    const IR::Expression* child = FirstChild(cast);
    if (target == nullptr || child == nullptr || child->GetType() == nullptr) {
        return false;
    }
    const IR::Type* source = child->GetType();
    const bool targetIndirect = target->IsPointerOrReference();
    const bool sourceIndirect = IsIndirect(*source);
    if (!targetIndirect && !sourceIndirect) {
        return false;
    }
    if (!targetIndirect || !sourceIndirect) {
        return true;
    }
    const IR::Type* targetClass = StripIndirection(target);
    if (targetClass == nullptr) {
        return false;
    }
    targetClass = targetClass->SkipAliases();
    const IR::Type* sourceClass = StripIndirection(source);
    if (sourceClass == nullptr) {
        return false;
    }
    sourceClass = sourceClass->SkipAliases();
    if (sourceClass == targetClass) {
        return false;
    }
    if (IR::IsDerivedFrom(sourceClass, targetClass->GetSymbol())) {
        return false;
    }
    return !IR::AreEquivalent(targetClass, sourceClass);
}

bool RemovesConst(const IR::Expression& cast) {
    const IR::CastKind kind = cast.GetCastKind();
    if (kind != IR::CastKind::Raw && kind != IR::CastKind::Pointer) {
        return false;
    }
    const IR::Expression* child = FirstChild(cast);
    if (child == nullptr) {
        return false;
    }
    const IR::Type* target = cast.GetType();
    const IR::Type* source = child->GetType();
    if (target == nullptr || source == nullptr) {
        return false;
    }
    // A pointer's own const does not survive its read: only what it points
    // to can lose const.
    if (source->IsConst() && !target->IsConst() && !source->IsPointer()) {
        return true;
    }
    if (target->IsPointerOrReference()) {
        target = target->GetPointee();
    }
    if (IsIndirect(*source)) {
        source = source->GetPointee();  // of an array: its element
    }
    if (target == nullptr || source == nullptr) {
        return false;
    }
    return source->IsConst() && !target->IsConst();
}

void CheckCast(Qorx::AnalysisExtension& extension, IR::CfgNode* node, const IR::Expression& cast) {
    switch (cast.GetKind()) {
        case IR::Operator::StaticCast:
            if (MayBeDowncast(cast)) {
                ReportDefect(extension, node, DefectIds::NoStaticDowncast, StaticDowncastMessage());
            }
            break;
        case IR::Operator::ReinterpretCast:
            ReportDefect(extension, node, DefectIds::NoReinterpretCast, ReinterpretCastMessage());
            break;
        case IR::Operator::ConstCast:
            if (RemovesConst(cast)) {
                ReportDefect(extension, node, DefectIds::NoConstCast, ConstCastMessage());
            }
            break;
        case IR::Operator::TypeCast:
            if (RemovesConst(cast) || MayBeDowncast(cast)) {
                ReportDefect(extension, node, DefectIds::NoCstyleCast, CStyleCastMessage());
            }
            break;
        default:
            break;
    }
}

}  // namespace Qor::Ombrix
