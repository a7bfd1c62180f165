/*
 * Gives expression tests a fresh ExpressionManager, made with default collaborators and held by a
 * RefPtr, plus short builders that default every type to int. em and types are references into
 * that manager and stay valid only while the fixture lives.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>
#include <vector>

#include "cfg/expr/ExpressionManager.h"
#include "cfg/symbol/Symbol.h"
#include "cfg/symbol/SymbolManager.h"
#include "cfg/type/TypeManager.h"
#include "utility/ReferenceCounted.h"

namespace Qor::IR::Testing {

// A manager with its own collaborators and short builders for test trees.
class ExpressionFixture : public ::testing::Test {
protected:
    ExpressionFixture()
        : manager_(Utility::RefPtr<ExpressionManager>::Adopt(CreateExpressionManager())),
          em(*manager_),
          types(*em.GetTypeManager()) {}

    Type* Int() { return types.GetInt(); }
    Symbol* Variable(std::string_view name, Type* type, SymbolKind kind = SymbolKind::Local) {
        return em.GetLocalSymbolManager()->MakeVariable(name, kind, type, nullptr);
    }
    Expression* Sym(std::string_view name, Type* type = nullptr) {
        return em.MakeSymbol(Variable(name, type != nullptr ? type : Int()));
    }
    Expression* Const(std::int64_t value, Type* type = nullptr) {
        return em.MakeIntegerConstant(value, type != nullptr ? type : Int());
    }
    Expression* Bin(Operator op, Expression* left, Expression* right) {
        return em.MakeBinary(op, left, right, Int());
    }
    Expression* Un(Operator op, Expression* operand, Type* type = nullptr) {
        return em.MakeUnary(op, operand, type != nullptr ? type : Int());
    }
    // A field named `name` of a struct S.
    Symbol* FieldSymbol(std::string_view name, std::uint64_t index = 0) {
        Type* owner = types.MakeCSU(TypeKind::Struct, "S");
        return types.GetSymbolManager()->MakeField(owner, Int(), name, index);
    }

    // manager_ is declared before em and types, so it is initialised first and the references bind
    // to a live manager.
    Utility::RefPtr<ExpressionManager> manager_;
    ExpressionManager& em;
    TypeManager& types;
};

}  // namespace Qor::IR::Testing
