#pragma once

#include <cstdint>

#include "clang/AST/Type.h"

namespace clang {
class ASTContext;
}

namespace Qor::FrontEnd {

// Whether the AST can lay out `type` without failing. It cannot for null,
// incomplete, dependent, undeduced (`auto` whose initialiser did not compile),
// sizeless or erroneous types, nor for records declared invalid: all of which
// reach the lowering once a unit has compile errors.
bool HasKnownSize(clang::QualType type);

// The size of `type` in bytes as the target lays it out, or 0 where
// HasKnownSize is false.
std::uint64_t SizeInBytesOrZero(const clang::ASTContext& context, clang::QualType type);

}  // namespace Qor::FrontEnd
