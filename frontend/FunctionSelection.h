#pragma once

#include <functional>
#include <vector>

#include "llvm/ADT/DenseSet.h"

namespace clang {
class ASTContext;
class Decl;
class DeclContext;
class FunctionDecl;
class VarDecl;
}  // namespace clang

namespace Qor::FrontEnd {

class LocationMapper;

// What the front end analyses in one translation unit, in declaration order:
//
//  - every function definition in the main file or a user header (in system
//    headers too when asked for): non-template functions, member functions,
//    friends defined in classes, instantiated function templates, members of
//    instantiated class templates, and local classes' members;
//  - the definitions of function templates and of member functions of class
//    templates that nothing in the unit instantiates (the pattern itself);
//  - not: functions the compiler writes (implicit or defaulted special
//    members), deleted functions, invalid declarations;
//  - every global variable (namespace scope or static data member) with a
//    dynamic initialisation, which becomes an "#init#" function.
//
// Lambdas' call operators are found while their enclosing bodies are lowered
// (see LoweringContext::discovered) and go through Accepts().
class FunctionSelection {
public:
    struct Item {
        const clang::FunctionDecl* function = nullptr;  // or
        const clang::VarDecl* global = nullptr;         // a dynamic initialisation
    };

    FunctionSelection(const clang::ASTContext& context, const LocationMapper& locations,
                      bool includeSystemFunctions);

    // The items of the whole unit.
    std::vector<Item> Collect();
    // Whether a function is to be analysed (and not seen before); marks it seen.
    bool Accepts(const clang::FunctionDecl* function);

private:
    void Walk(const clang::DeclContext* root, std::vector<Item>& items);
    void Consider(const clang::Decl* decl, std::vector<const clang::DeclContext*>& stack,
                  std::vector<Item>& items);
    // A template's own definition, lowered when nothing in the unit
    // instantiates it: types that depend on its parameters stay opaque.
    void ConsiderPattern(const clang::FunctionDecl* function, std::vector<Item>& items);
    bool NeedsDynamicInitialisation(const clang::VarDecl* variable) const;
    bool InScope(const clang::Decl* decl) const;

    const clang::ASTContext& context_;
    const LocationMapper& locations_;
    bool includeSystem_;
    llvm::DenseSet<const clang::FunctionDecl*> seen_;
    llvm::DenseSet<const clang::DeclContext*> walked_;
    llvm::DenseSet<const clang::VarDecl*> globals_;
};

}  // namespace Qor::FrontEnd
