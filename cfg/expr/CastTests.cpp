#include "cfg/expr/CastTests.h"

#include "cfg/expr/Expression.h"
#include "cfg/type/Type.h"

namespace Qor::IR {

namespace {

const Expression* FirstChild(const Expression& cast) {
    return cast.GetChildCount() > 0 ? cast.GetChild(0) : nullptr;
}

// An operand typed as an array (a string literal) is read as the pointer to
// its first element.
bool IsIndirect(const Type& type) {
    return type.IsPointerOrReference() || type.IsArray();
}

// Every pointer, reference and array level stripped; null when a level has no
// pointee.
const Type* StripIndirection(const Type* type) {
    while (IsIndirect(*type)) {
        type = type->GetPointee();
        if (type == nullptr) {
            return nullptr;
        }
    }
    return type;
}

}  // namespace

bool MayBeDowncast(const Expression& cast) {
    const Type* target = cast.GetType();
    const Expression* child = FirstChild(cast);
    if (target == nullptr || child == nullptr || child->GetType() == nullptr) {
        return false;
    }
    const Type* source = child->GetType();
    const bool targetIndirect = target->IsPointerOrReference();
    const bool sourceIndirect = IsIndirect(*source);
    if (!targetIndirect && !sourceIndirect) {
        return false;
    }
    if (!targetIndirect || !sourceIndirect) {
        return true;
    }
    const Type* targetClass = StripIndirection(target);
    if (targetClass == nullptr) {
        return false;
    }
    targetClass = targetClass->SkipAliases();
    const Type* sourceClass = StripIndirection(source);
    if (sourceClass == nullptr) {
        return false;
    }
    sourceClass = sourceClass->SkipAliases();
    if (sourceClass == targetClass) {
        return false;
    }
    if (IsDerivedFrom(sourceClass, targetClass->GetSymbol())) {
        return false;
    }
    return !AreEquivalent(targetClass, sourceClass);
}

bool RemovesConst(const Expression& cast) {
    const CastKind kind = cast.GetCastKind();
    if (kind != CastKind::Raw && kind != CastKind::Pointer) {
        return false;
    }
    const Expression* child = FirstChild(cast);
    if (child == nullptr) {
        return false;
    }
    const Type* target = cast.GetType();
    const Type* source = child->GetType();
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

}  // namespace Qor::IR
