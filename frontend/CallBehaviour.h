#pragma once

#include <string>
#include <unordered_set>

#include "llvm/ADT/DenseMap.h"

namespace clang {
class FunctionDecl;
class FunctionProtoType;
class QualType;
}  // namespace clang

namespace Qor::FrontEnd {

struct CallBehaviourNames;
class DeclSymbols;

// Decides whether a call can return and whether it can throw.
//
// A call never returns when its callee is declared [[noreturn]] (or
// __attribute__((noreturn))) or is named in the exit-function lists; it cannot
// throw when the callee's exception specification says so (noexcept, throw(),
// destructors) or it is named in the no-throw list. A listed name matches the
// callee's qualified name; a name without "::" also matches a function of that
// name at global scope or in namespace std. Calls through pointers are judged
// by the pointer's function type only.
class CallBehaviour {
public:
    CallBehaviour(const CallBehaviourNames& names, DeclSymbols& symbols);

    bool NeverReturns(const clang::FunctionDecl* callee);
    bool CannotThrow(const clang::FunctionDecl* callee);
    bool NeverReturns(clang::QualType calleeType) const;
    bool CannotThrow(clang::QualType calleeType) const;

private:
    bool Listed(const std::unordered_set<std::string>& names, const clang::FunctionDecl* callee);

    std::unordered_set<std::string> exitNames_;
    std::unordered_set<std::string> noThrowNames_;
    DeclSymbols& symbols_;
    llvm::DenseMap<const clang::FunctionDecl*, bool> neverReturns_;
    llvm::DenseMap<const clang::FunctionDecl*, bool> cannotThrow_;
};

}  // namespace Qor::FrontEnd
