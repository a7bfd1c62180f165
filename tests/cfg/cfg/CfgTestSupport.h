#pragma once

// Shared pieces of the graph tests: the internal-error probe and a builder
// with typed variables and expressions.

#include <string>
#include <string_view>
#include <utility>

#include "cfg/cfg/testing/GraphBuilder.h"
#include "cfg/expr/ExpressionManager.h"
#include "cfg/symbol/SymbolManager.h"
#include "cfg/type/TypeManager.h"
#include "utility/Assert.h"
#include "utility/RukException.h"

namespace Qor::IR::Testing {

// The condition text of the internal error `f` raises, or "<none>".
template <typename F>
std::string InternalError(F&& f) {
    Utility::ClearLastAssertion();
    try {
        std::forward<F>(f)();
    } catch (const Utility::RukException&) {
        return Utility::LastAssertion().condition;
    }
    return "<none>";
}

// A graph builder that also makes typed symbols and expressions.
class IrBuilder : public GraphBuilder {
public:
    using GraphBuilder::GraphBuilder;

    TypeManager& Types() const { return *Manager().GetTypeManager(); }
    ExpressionManager& Exprs() const { return *Manager().GetExpressionManager(); }
    Type* Int() const { return Types().GetInt(); }

    Symbol* Variable(std::string_view name, SymbolKind kind = SymbolKind::Local,
                     Type* type = nullptr) const {
        return Exprs().GetLocalSymbolManager()->MakeVariable(
            name, kind, type != nullptr ? type : Int(), Graph().GetSymbol());
    }
    Expression* Use(Symbol* symbol) const { return Exprs().MakeSymbol(symbol); }
    Expression* Use(std::string_view name, SymbolKind kind = SymbolKind::Local) const {
        return Use(Variable(name, kind));
    }
    Expression* Constant(std::int64_t value) const {
        return Exprs().MakeIntegerConstant(value, Int());
    }
    Expression* Binary(Operator op, Expression* left, Expression* right) const {
        return Exprs().MakeBinary(op, left, right, Int());
    }
    Expression* Assign(Expression* left, Expression* right) const {
        return Exprs().MakeAssign(left, right);
    }
};

}  // namespace Qor::IR::Testing
