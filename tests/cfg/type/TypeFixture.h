/*
 * Test fixture giving each test a fresh type manager and short helpers over its Make calls, so
 * tests can write Ptr(Int()) or Struct("S") instead of full calls. sm() returns the symbol manager
 * held by that type manager, so symbols made through it and the types' name symbols share one
 * manager.
 */
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string_view>
#include <vector>

#include "cfg/symbol/SymbolManager.h"
#include "cfg/type/TypeManager.h"
#include "utility/ReferenceCounted.h"

namespace Qor::IR::Testing {

// A fresh type manager (with its own symbol manager) and short spellings of
// the Make operations.
class TypeFixture : public ::testing::Test {
protected:
    Utility::RefPtr<TypeManager> types_ = Utility::RefPtr<TypeManager>::Adopt(CreateTypeManager());

    TypeManager& tm() { return *types_; }
    SymbolManager& sm() { return *types_->GetSymbolManager(); }

    Type* Int() { return tm().GetInt(); }
    Type* Ptr(Type* t) { return tm().MakePointer(TypeKind::Pointer, t); }
    Type* Ref(Type* t) { return tm().MakePointer(TypeKind::Reference, t); }
    // MakeModified takes the const flag first and the volatile flag second.
    Type* Const(Type* t) { return tm().MakeModified(t, true, false); }
    Type* Volatile(Type* t) { return tm().MakeModified(t, false, true); }
    Type* Alias(std::string_view name, Type* t) { return tm().MakeAlias(name, t); }
    Type* Array(Type* t, std::int64_t n) { return tm().MakeArray(t, n); }
    Type* Class(std::string_view name) { return tm().MakeCSU(TypeKind::Class, name); }
    Type* Struct(std::string_view name) { return tm().MakeCSU(TypeKind::Struct, name); }
    // The list is copied into a vector, the form that MakeFunction takes; Method differs only in
    // passing TypeKind::Method.
    Type* Function(Type* ret, std::initializer_list<Type*> params) {
        std::vector<Type*> v(params);
        return tm().MakeFunction(TypeKind::Function, ret, v);
    }
    Type* Method(Type* ret, std::initializer_list<Type*> params) {
        std::vector<Type*> v(params);
        return tm().MakeFunction(TypeKind::Method, ret, v);
    }
    // Makes `derived` list `base` (by its name symbol) as a direct base class.
    void Derive(Type* derived, Type* base) { tm().AddBaseClass(derived, base->GetSymbol()); }
};

}  // namespace Qor::IR::Testing
