#pragma once

#include <cstdint>
#include <string_view>

#include "cfg/symbol/Symbol.h"
#include "utility/ReferenceCounted.h"

namespace Qor::IR {

class Auxiliary;
class ExpressionManager;
class Type;

// Creates, interns and owns symbols; keeps one name table per storage
// partition. Every Make operation returns the same Symbol* for the same
// arguments. Internal errors raise Utility::RukException.
class SymbolManager : public Utility::ReferenceCounted {
public:
    // Kind Function (0).
    virtual Symbol* MakeFunction(std::string_view name, Type* type, Symbol* context) = 0;
    // Kind TypeName (1).
    virtual Symbol* MakeTypeSymbol(std::string_view name, Type* type, Symbol* context) = 0;
    // Kinds GlobalVariable (2) and Parameter..Temporary (6-9); any other kind is
    // the internal error ("Unexpected variable kind", false).
    virtual Symbol* MakeVariable(std::string_view name, SymbolKind kind, Type* type,
                                 Symbol* context) = 0;
    // Kind Field (3) of `ownerType`; the field's context is the owner's name symbol.
    virtual Symbol* MakeField(Type* ownerType, Type* type, std::string_view name,
                              std::uint64_t memberValue, std::uint64_t fieldValue2 = 0,
                              std::uint64_t fieldValue3 = 0) = 0;
    // Kinds Member1 (4) and Member2 (5); any other kind is an internal error.
    virtual Symbol* MakeMember(SymbolKind kind, std::string_view name,
                               std::uint64_t memberValue) = 0;

    // The first symbol entered under `name` in the partition of `kind`, or null.
    virtual Symbol* Find(std::string_view name, SymbolKind kind) const = 0;

    // Setters. A null symbol is the internal error "symbol".
    virtual void SetFunctionKind(Symbol* symbol, std::uint32_t functionKind) = 0;
    // A target with any kind but Override is an internal error. Setting kind 3 keeps an
    // already recorded non-zero kind. Returns the kind now recorded.
    virtual VirtualKind SetVirtualKind(Symbol* symbol, VirtualKind kind, Symbol* target) = 0;
    virtual void SetExtraWord(Symbol* symbol, std::uint64_t value) = 0;
    virtual void SetExtraNumber(Symbol* symbol, std::uint32_t value) = 0;
    virtual void SetFlagA(Symbol* symbol, bool value) = 0;
    virtual void SetFlagB(Symbol* symbol, bool value) = 0;
    virtual void SetFlagC(Symbol* symbol, bool value) = 0;
    virtual void SetTextProperty(Symbol* symbol, std::string_view text) = 0;
    virtual void AddAnnotation(Symbol* symbol, const Annotation& annotation) = 0;

    // The expression manager registered with this symbol manager (not owned).
    virtual ExpressionManager* GetExpressionManager() const = 0;
    virtual void SetExpressionManager(ExpressionManager* manager) = 0;
    virtual Auxiliary* GetAuxiliary() const = 0;

    virtual std::size_t GetSymbolCount() const = 0;
};

// Makes a C_SymbolManager (reference count 1, owned by the caller).
SymbolManager* CreateSymbolManager(Auxiliary* auxiliary = nullptr);

}  // namespace Qor::IR
