#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "clang/AST/PrettyPrinter.h"

namespace clang {
class ASTContext;
class Decl;
class FunctionDecl;
class TagDecl;
class FieldDecl;
class NamedDecl;
class VarDecl;
}  // namespace clang

namespace Qor::FrontEnd {

// Names of the IR symbols and named types of one translation unit.
//
// Functions, globals, classes, enums and typedefs go by their qualified name as
// Clang prints it, template arguments included ("ns::C<int>::f"), inline
// namespaces left out; a lambda's call operator by its closure's name,
// "(lambda at a.cpp:3:14)::operator()". Entities without a name are named after their place,
// with the file's base name: "(lambda at a.cpp:3:14)", "(anonymous struct at
// a.cpp:7:5)". Fields go by their class's name and their own ("C::f").
class SymbolNaming {
public:
    explicit SymbolNaming(const clang::ASTContext& context);
    ~SymbolNaming();
    SymbolNaming(const SymbolNaming&) = delete;
    SymbolNaming& operator=(const SymbolNaming&) = delete;

    const clang::PrintingPolicy& Policy() const { return policy_; }

    // Entities local to a function (its classes, their members, its enums and
    // typedefs) go by that function's scope name, then their own names:
    // "f(int)::Impl::Impl", "h<long>()::Impl", so that two local classes of one
    // name in two functions, overloads or instantiations stay apart.
    std::string QualifiedName(const clang::NamedDecl* decl) const;
    // The name of a class or enum type, with the scope of a local one (of a
    // closure only in a template instantiation: its place names it otherwise).
    std::string TagName(const clang::TagDecl* tag) const;
    // A function as the scope of its local entities: its qualified name with
    // template arguments, then its parameter types in parentheses.
    std::string ScopeName(const clang::FunctionDecl* function) const;
    // The name a function or field of a template instantiation has in the
    // template it was instantiated from: "Stack<T>::size" for
    // "Stack<int>::size", "Stack<T>::top_" for "Stack<int>::top_", "f<T>" for
    // "f<int>". Empty for anything else (and for entities local to a function).
    std::string TemplateName(const clang::NamedDecl* decl) const;
    // The innermost function `decl` is local to, or null.
    static const clang::FunctionDecl* EnclosingFunction(const clang::Decl* decl);
    // `ownerName` is the class's qualified name; `index` the field's position,
    // used to name unnamed fields (anonymous structs and unions).
    static std::string FieldName(std::string_view ownerName, const clang::FieldDecl* field,
                                 unsigned index);
    // The IR name of a static local: "#static#" name "#" function (its display
    // name is the variable's own name).
    static std::string StaticLocalName(std::string_view variableName, std::string_view functionName,
                                       unsigned repeat);
    // The synthetic function that runs a global's dynamic initialisation.
    static std::string InitFunctionName(std::string_view globalName);

private:
    struct BaseNameCallbacks;
    std::unique_ptr<BaseNameCallbacks> callbacks_;
    clang::PrintingPolicy policy_;
};

// The names of one function's parameters, locals and temporaries. A name that
// repeats within the function gets "@N" appended (N = 1, 2, ...), which keeps the
// display name the user's name; temporaries are "#t1#", "#t2#", ...
class LocalNames {
public:
    std::string Unique(std::string_view name);
    std::string NextTemporary();

private:
    std::unordered_map<std::string, unsigned> uses_;
    unsigned temporaries_ = 0;
};

}  // namespace Qor::FrontEnd
