#pragma once

#include <functional>

#include "frontend/FrontEndStats.h"

namespace clang {
class ASTContext;
class FunctionDecl;
}  // namespace clang

namespace Qor::FrontEnd {

class CallBehaviour;
class DeclSymbols;
class IrContext;
class LocationMapper;
class MemberHelpers;
class SymbolNaming;
class TypeLowering;
struct FrontEndOptions;

// The services of one translation unit that lowering a function draws on.
// Everything here belongs to the unit's lowering (one thread).
struct LoweringContext {
    clang::ASTContext& ast;
    IrContext& ir;
    SymbolNaming& naming;
    TypeLowering& types;
    DeclSymbols& symbols;
    LocationMapper& locations;
    CallBehaviour& calls;
    FrontEndStats& stats;
    const FrontEndOptions& options;
    // Told about functions found inside bodies (lambdas' call operators), which
    // are analysed as functions of their own.
    std::function<void(const clang::FunctionDecl*)> discovered;
    // What the member functions that constructors call set (null: nothing is
    // credited).
    MemberHelpers* helpers = nullptr;

    void CountFallback(const char* construct) { ++stats.fallbacks[construct]; }
};

}  // namespace Qor::FrontEnd
