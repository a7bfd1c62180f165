/*
 * Turns function and variable declarations into IR symbols, one per canonical declaration. Each
 * lookup first checks a DenseMap keyed by the canonical declaration. On a miss it lowers the type
 * through TypeLowering, takes the qualified name from SymbolNaming (cached in a map of its own),
 * and obtains the symbol from the ExpressionManager's FindSymbol. Function symbols also get their
 * function kind and virtual kind written to the global SymbolManager.
 */
#include "frontend/DeclSymbols.h"

#include "cfg/expr/ExpressionManager.h"
#include "cfg/symbol/SymbolManager.h"
#include "clang/AST/Decl.h"
#include "clang/AST/DeclCXX.h"
#include "frontend/IrContext.h"
#include "frontend/SymbolNaming.h"
#include "frontend/TypeLowering.h"

namespace Qor::FrontEnd {

DeclSymbols::DeclSymbols(IrContext& ir, TypeLowering& types, SymbolNaming& naming)
    : ir_(ir), types_(types), naming_(naming) {}

unsigned DeclSymbols::FunctionKind(const clang::FunctionDecl* function) {
    if (llvm::isa<clang::CXXConstructorDecl>(function)) {
        return 2;
    }
    if (llvm::isa<clang::CXXDestructorDecl>(function)) {
        return 3;
    }
    return 0;
}

const std::string& DeclSymbols::FunctionName(const clang::FunctionDecl* function) {
    function = function->getCanonicalDecl();
    auto [it, inserted] = functionNames_.try_emplace(function);
    if (inserted) {
        it->second = naming_.QualifiedName(function);
    }
    return it->second;
}

IR::Symbol* DeclSymbols::Function(const clang::FunctionDecl* function) {
    // Every redeclaration maps to one symbol: name and type come from the first.
    function = function->getCanonicalDecl();
    if (auto found = functions_.find(function); found != functions_.end()) {
        return found->second;
    }
    IR::Type* type = types_.FunctionType(function);
    std::string name = FunctionName(function);
    IR::Symbol* symbol = ir_.Expressions().FindSymbol(name, IR::SymbolKind::Function, type);
    // Stored before the overridden function is looked up below, so a later call for this
    // declaration returns at once.
    functions_[function] = symbol;
    IR::SymbolManager& globals = ir_.GlobalSymbols();
    unsigned kind = FunctionKind(function);
    if (kind != 0) {
        globals.SetFunctionKind(symbol, kind);
    }
    if (const auto* method = llvm::dyn_cast<clang::CXXMethodDecl>(function);
        method != nullptr && method->isVirtual()) {
        // Only the first overridden function is recorded, so a method that overrides functions of
        // two bases points at the one listed first.
        if (method->size_overridden_methods() != 0) {
            IR::Symbol* target = Function(*method->begin_overridden_methods());
            globals.SetVirtualKind(symbol, IR::VirtualKind::Override, target);
        } else {
            globals.SetVirtualKind(
                symbol, method->isPure() ? IR::VirtualKind::Pure : IR::VirtualKind::Virtual,
                nullptr);
        }
    }
    return symbol;
}

// Keyed by the pointer passed in; Global always passes the canonical declaration.
const std::string& DeclSymbols::GlobalName(const clang::VarDecl* variable) {
    auto [it, inserted] = globalNames_.try_emplace(variable);
    if (inserted) {
        it->second = naming_.QualifiedName(variable);
    }
    return it->second;
}

IR::Symbol* DeclSymbols::Global(const clang::VarDecl* variable) {
    const clang::VarDecl* canonical = variable->getCanonicalDecl();
    if (auto found = globals_.find(canonical); found != globals_.end()) {
        return found->second;
    }
    // The definition carries the complete type (an array's bound, for one).
    const clang::VarDecl* definition = variable->getDefinition();
    // For `extern int a[];` followed by `int a[4];`, the symbol gets int[4] whichever declaration
    // reaches this first. Without a definition in the unit, the given declaration's type is used.
    const clang::VarDecl* typed = definition != nullptr ? definition : variable;
    IR::Type* type = types_.Lower(typed->getType());
    IR::Symbol* symbol =
        ir_.Expressions().FindSymbol(GlobalName(canonical), IR::SymbolKind::GlobalVariable, type);
    globals_[canonical] = symbol;
    return symbol;
}

}  // namespace Qor::FrontEnd
