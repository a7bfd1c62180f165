#pragma once

#include <string>

#include "llvm/ADT/DenseMap.h"

namespace clang {
class FunctionDecl;
class VarDecl;
}  // namespace clang

namespace Qor::IR {
class Symbol;
}

namespace Qor::FrontEnd {

class IrContext;
class SymbolNaming;
class TypeLowering;

// The global symbols of one translation unit: functions and global variables,
// made once per declaration and interned by the IR's symbol managers.
//
// Functions are named by their qualified name (template arguments included) and
// carry their Function or Method type; constructors get function kind 2,
// destructors kind 3, every other function 0. Virtual member functions record
// their virtual kind (and the function they override). Global variables and
// static data members go by their qualified name.
class DeclSymbols {
public:
    DeclSymbols(IrContext& ir, TypeLowering& types, SymbolNaming& naming);
    DeclSymbols(const DeclSymbols&) = delete;
    DeclSymbols& operator=(const DeclSymbols&) = delete;

    // The symbol of a function, the same for all its redeclarations (name and
    // type are those of the first declaration).
    IR::Symbol* Function(const clang::FunctionDecl* function);
    const std::string& FunctionName(const clang::FunctionDecl* function);
    // Namespace-scope variables, static data members and block-scope externs.
    IR::Symbol* Global(const clang::VarDecl* variable);
    const std::string& GlobalName(const clang::VarDecl* variable);
    // Function kind of a declaration: 2 constructor, 3 destructor, 0 otherwise.
    static unsigned FunctionKind(const clang::FunctionDecl* function);

private:
    IrContext& ir_;
    TypeLowering& types_;
    SymbolNaming& naming_;
    llvm::DenseMap<const clang::FunctionDecl*, IR::Symbol*> functions_;
    llvm::DenseMap<const clang::FunctionDecl*, std::string> functionNames_;
    llvm::DenseMap<const clang::VarDecl*, IR::Symbol*> globals_;
    llvm::DenseMap<const clang::VarDecl*, std::string> globalNames_;
};

}  // namespace Qor::FrontEnd
