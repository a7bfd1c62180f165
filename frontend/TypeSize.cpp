/*
 * Screens out types the AST cannot lay out before any size query is made, so SizeInBytesOrZero
 * asks the context for a size only after HasKnownSize has passed.
 */
#include "frontend/TypeSize.h"

#include "clang/AST/ASTContext.h"
#include "clang/AST/Decl.h"

namespace Qor::FrontEnd {

bool HasKnownSize(clang::QualType type) {
    if (type.isNull()) {
        return false;
    }
    const clang::Type* plain = type.getTypePtr();
    if (plain->containsErrors() || plain->isIncompleteType() || plain->isDependentType() ||
        plain->isUndeducedType() || plain->isSizelessType()) {
        return false;
    }
    // A record type can pass the checks above while its declaration is marked invalid; such a
    // record is still rejected, and non-record types pass here.
    const clang::RecordDecl* record = plain->getAsRecordDecl();
    return record == nullptr || !record->isInvalidDecl();
}

std::uint64_t SizeInBytesOrZero(const clang::ASTContext& context, clang::QualType type) {
    if (!HasKnownSize(type)) {
        return 0;
    }
    return static_cast<std::uint64_t>(context.getTypeSizeInChars(type).getQuantity());
}

}  // namespace Qor::FrontEnd
