#pragma once

#include <optional>

#include "clang/AST/Expr.h"
#include "llvm/ADT/APSInt.h"

namespace Qor::FrontEnd {

// The value of an integer literal, or of a constant the compiler has already
// evaluated (a case label, for one), as evaluating it would give; nothing
// when it would have to be evaluated. Evaluating sets up far more than
// these need, and big functions have thousands of them.
inline std::optional<llvm::APSInt> KnownInteger(const clang::Expr* e) {
    if (const auto* literal = llvm::dyn_cast<clang::IntegerLiteral>(e)) {
        return llvm::APSInt(literal->getValue(),
                            literal->getType()->isUnsignedIntegerOrEnumerationType());
    }
    if (const auto* constant = llvm::dyn_cast<clang::ConstantExpr>(e)) {
        if (constant->getResultAPValueKind() == clang::APValue::Int) {
            return constant->getResultAsAPSInt();
        }
    }
    return std::nullopt;
}

}  // namespace Qor::FrontEnd
