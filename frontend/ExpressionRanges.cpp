/*
 * Finds the begin and end locations of expressions and remembers them along chains of binary
 * operators and implicit casts. Begin and End each walk down one side, using BoundingOperand,
 * until they reach an expression already in their map or one that is not a chain link. They then
 * store the location found for every link they passed, so a later query on any of those links
 * stops at its first lookup.
 */
#include "frontend/ExpressionRanges.h"

#include "clang/AST/Expr.h"
#include "llvm/ADT/SmallVector.h"

namespace Qor::FrontEnd {

namespace {

// The operand whose begin (first = true) or end is the expression's own, for
// the expressions that form long chains; null for the rest.
const clang::Expr* BoundingOperand(const clang::Expr* expression, bool first) {
    // Only these two kinds pass the walk on to an operand. Any other expression ends it and
    // supplies its own getBeginLoc or getEndLoc.
    if (const auto* binary = llvm::dyn_cast<clang::BinaryOperator>(expression)) {
        return first ? binary->getLHS() : binary->getRHS();
    }
    if (const auto* cast = llvm::dyn_cast<clang::ImplicitCastExpr>(expression)) {
        return cast->getSubExpr();
    }
    return nullptr;
}

clang::SourceLocation Bound(llvm::DenseMap<const clang::Expr*, clang::SourceLocation>& known,
                            const clang::Expr* expression, bool first) {
    llvm::SmallVector<const clang::Expr*, 16> chain;
    clang::SourceLocation bound;
    // For begin on `a + b + c`, the walk pushes `(a + b) + c`, `a + b` and the implicit cast
    // around `a`. It stops at the reference to `a` and takes that reference's begin.
    for (const clang::Expr* at = expression;;) {
        if (auto found = known.find(at); found != known.end()) {
            bound = found->second;
            break;
        }
        const clang::Expr* operand = BoundingOperand(at, first);
        if (operand == nullptr) {
            bound = first ? at->getBeginLoc() : at->getEndLoc();
            break;
        }
        chain.push_back(at);
        at = operand;
    }
    // Each passed link shares the bound, so every level of the chain gets a map entry from this
    // one walk.
    for (const clang::Expr* link : chain) {
        known[link] = bound;
    }
    return bound;
}

}  // namespace

clang::SourceRange ExpressionRanges::Range(const clang::Expr* expression) {
    return {Begin(expression), End(expression)};
}

clang::SourceLocation ExpressionRanges::Begin(const clang::Expr* expression) {
    return Bound(begins_, expression, true);
}

clang::SourceLocation ExpressionRanges::End(const clang::Expr* expression) {
    return Bound(ends_, expression, false);
}

}  // namespace Qor::FrontEnd
