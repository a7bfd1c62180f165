#pragma once

#include <functional>
#include <string>
#include <vector>

#include "clang/AST/Type.h"
#include "llvm/ADT/DenseMap.h"

namespace clang {
class ASTContext;
class CXXMethodDecl;
class FieldDecl;
class FunctionDecl;
class RecordDecl;
}  // namespace clang

namespace Qor::IR {
class Symbol;
class SymbolManager;
class Type;
class TypeManager;
}  // namespace Qor::IR

namespace Qor::FrontEnd {

class DeclSymbols;
class SymbolNaming;
struct FrontEndStats;

// Lowers Clang types into interned IR types of one translation unit.
//
//  - built-in types by target size and signedness: the IR built-in of the same
//    name when its size matches the target's, otherwise a built-in made under the
//    C++ spelling ("long" of 8 bytes, "wchar_t" of 4);
//  - pointers, lvalue and rvalue references, const/volatile as modifiers;
//  - typedefs, alias declarations and alias templates as aliases (named
//    qualified, "std::size_t"); other sugar is looked through;
//  - arrays with their element count (0 when the bound is unknown or variable);
//  - classes, structs and unions by their printed qualified name with size,
//    direct bases, fields in declaration order ("{vfptr}" first when the class
//    introduces a virtual-table pointer) and, for the classes asked for,
//    methods (other classes keep "methods known" clear);
//  - enums over their underlying type; function types; member pointers.
//
// Class bodies are filled once, right after the outermost request that made the
// class, so recursive types terminate and every type handed out is complete.
// Types with no IR counterpart (vectors, complex numbers, ...) become built-ins
// of kind Unknown named as Clang prints them, counted in the stats.
class TypeLowering {
public:
    // `recordMethods` says for which class definitions to record methods.
    TypeLowering(clang::ASTContext& context, IR::TypeManager& types, SymbolNaming& naming,
                 FrontEndStats& stats, std::function<bool(const clang::RecordDecl*)> recordMethods);
    TypeLowering(const TypeLowering&) = delete;
    TypeLowering& operator=(const TypeLowering&) = delete;

    // Needed for method lists; set once before the first request.
    void SetDeclSymbols(DeclSymbols* symbols) { symbols_ = symbols; }

    // Never null: a null type lowers to the built-in "unknown".
    IR::Type* Lower(clang::QualType type);
    // The class type of a record declaration (its body filled).
    IR::Type* Record(const clang::RecordDecl* record);
    // The type of a function declaration: Function, or Method for a non-static
    // member function, whose first parameter is the this-pointer type.
    IR::Type* FunctionType(const clang::FunctionDecl* function);
    // Pointer to the class, to const class in a const member function.
    IR::Type* ThisType(const clang::CXXMethodDecl* method);
    // The field symbol of a data member.
    IR::Symbol* Field(const clang::FieldDecl* field);
    IR::Type* SizeType();
    IR::Type* Bool();

private:
    IR::Type* LowerUncached(clang::QualType type);
    IR::Type* LowerUnqualified(const clang::Type* type);
    IR::Type* LowerBuiltin(const clang::BuiltinType* type);
    IR::Type* Approximate(const clang::Type* type, const char* construct);
    IR::Type* RecordNoDrain(const clang::RecordDecl* record);
    void FillBody(const clang::RecordDecl* record, IR::Type* type);
    void Drain();

    clang::ASTContext& context_;
    IR::TypeManager& types_;
    IR::SymbolManager& typeSymbols_;
    SymbolNaming& naming_;
    FrontEndStats& stats_;
    DeclSymbols* symbols_ = nullptr;
    std::function<bool(const clang::RecordDecl*)> recordMethods_;
    unsigned depth_ = 0;
    llvm::DenseMap<void*, IR::Type*> cache_;
    llvm::DenseMap<const clang::RecordDecl*, IR::Type*> records_;
    llvm::DenseMap<const clang::FunctionDecl*, IR::Type*> functions_;
    llvm::DenseMap<const clang::FieldDecl*, IR::Symbol*> fields_;
    std::vector<std::pair<const clang::RecordDecl*, IR::Type*>> pendingBodies_;
    IR::Type* vfptrType_ = nullptr;
};

}  // namespace Qor::FrontEnd
