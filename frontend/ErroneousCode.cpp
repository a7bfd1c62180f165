/*
 * Implements ContainsCompileErrors as a depth-first walk over every child statement. It stops at
 * the first expression whose containsErrors flag is set, or at the first invalid declaration
 * inside a DeclStmt.
 */
#include "frontend/ErroneousCode.h"

#include <vector>

#include "clang/AST/Decl.h"
#include "clang/AST/Expr.h"
#include "clang/AST/Stmt.h"

namespace Qor::FrontEnd {

bool ContainsCompileErrors(const clang::Stmt* root) {
    std::vector<const clang::Stmt*> stack;
    if (root != nullptr) {
        stack.push_back(root);
    }
    while (!stack.empty()) {
        const clang::Stmt* statement = stack.back();
        stack.pop_back();
        if (const auto* expression = llvm::dyn_cast<clang::Expr>(statement);
            expression != nullptr && expression->containsErrors()) {
            return true;
        }
        if (const auto* declarations = llvm::dyn_cast<clang::DeclStmt>(statement)) {
            for (const clang::Decl* declaration : declarations->decls()) {
                if (declaration->isInvalidDecl()) {
                    return true;
                }
            }
        }
        // Null children, such as an if without else or a for without an increment, are skipped.
        for (const clang::Stmt* child : statement->children()) {
            if (child != nullptr) {
                stack.push_back(child);
            }
        }
    }
    return false;
}

}  // namespace Qor::FrontEnd
