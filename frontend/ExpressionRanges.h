#pragma once

#include "clang/Basic/SourceLocation.h"
#include "llvm/ADT/DenseMap.h"

namespace clang {
class Expr;
}  // namespace clang

namespace Qor::FrontEnd {

// The source range of expressions, as Expr::getSourceRange gives it, in
// constant time along chains of operators. Clang finds the begin of `a + b + c`
// by descending the left operands (and the end by descending the right ones),
// so asking every level of a chain of n terms costs n^2 steps; here each level
// of a chain is visited once and remembered. Expressions are keyed by address:
// one instance serves the expressions of one AST.
class ExpressionRanges {
public:
    clang::SourceRange Range(const clang::Expr* expression);
    clang::SourceLocation Begin(const clang::Expr* expression);
    clang::SourceLocation End(const clang::Expr* expression);

private:
    llvm::DenseMap<const clang::Expr*, clang::SourceLocation> begins_;
    llvm::DenseMap<const clang::Expr*, clang::SourceLocation> ends_;
};

}  // namespace Qor::FrontEnd
