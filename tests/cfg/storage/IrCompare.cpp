/*
 * Compares an IR graph with another, such as one read back from storage, and names the first
 * difference found. Comparer walks the function's symbol, formals and return variable, then each
 * node by id: its flags, texts, location, suppression, edges, expressions, operands, arguments and
 * conditions. Types and expressions are walked with explicit stacks and symbols by recursion. Each
 * walk keeps a set of pairs already compared, so shared or cyclic structure is visited once per
 * pair, and a pair met again counts as equal. Fail records only the first message, and each check
 * returns false on a mismatch so callers stop at once.
 */
#include "IrCompare.h"

#include <bit>
#include <set>
#include <sstream>
#include <utility>
#include <vector>

#include "cfg/cfg/Location.h"
#include "cfg/expr/Expression.h"
#include "cfg/suppress/Suppression.h"
#include "cfg/symbol/Symbol.h"
#include "cfg/type/Type.h"
#include "cfg/type/TypeManager.h"

namespace Qor::IO::Testing {

using namespace Qor::IR;

namespace {

class Comparer {
public:
    // Holds the first mismatch message; it stays empty while the graphs agree.
    std::string difference;

    // Later failures do not overwrite the earliest message. Returning false lets Fail sit inside
    // || and && chains.
    bool Fail(const std::string& what) {
        if (difference.empty()) {
            difference = what;
        }
        return false;
    }

    // T needs == and <<. The message reads what, then ": a vs b", for example "... size: 4 vs 8".
    template <typename T>
    bool Same(const T& a, const T& b, const std::string& what) {
        if (!(a == b)) {
            std::ostringstream out;
            out << what << ": " << a << " vs " << b;
            return Fail(out.str());
        }
        return true;
    }

    bool Types(const Type* a, const Type* b, const std::string& where) {
        // Pairs wait on an explicit stack, so long chains of types do not deepen the call stack.
        std::vector<std::pair<const Type*, const Type*>> stack{{a, b}};
        while (!stack.empty()) {
            auto [x, y] = stack.back();
            stack.pop_back();
            // A null on one side only is a difference, while null on both sides matches.
            if ((x == nullptr) != (y == nullptr)) {
                return Fail(where + ": type presence");
            }
            // The pair is marked before its fields are compared, so a type that reaches itself
            // through its underlying, return or parameter types is met again as seen and taken as
            // equal. Pairs are keyed on both pointers, so x met again with a different y is still
            // compared.
            if (x == nullptr || !seenTypes_.insert({x, y}).second) {
                continue;
            }
            std::string w = where + " type " + ToDebugString(x);
            const TypeRecord& r = x->Record();
            const TypeRecord& s = y->Record();
            // List sizes are compared here, before the loops below index s's lists using r's
            // sizes.
            if (!Same(ToDebugString(x), ToDebugString(y), w) ||
                !Same(r.displayName, s.displayName, w + " name") ||
                !Same(r.size, s.size, w + " size") ||
                !Same(static_cast<int>(r.kind), static_cast<int>(s.kind), w + " kind") ||
                !Same(static_cast<int>(r.resolvedKind), static_cast<int>(s.resolvedKind),
                      w + " resolved") ||
                !Same(r.isUnsigned, s.isUnsigned, w + " unsigned") ||
                !Same(r.isConst, s.isConst, w + " const") ||
                !Same(r.isVolatile, s.isVolatile, w + " volatile") ||
                !Same(r.aliasMark, s.aliasMark, w + " alias mark") ||
                !Same(r.elementCount, s.elementCount, w + " count") ||
                !Same(r.methodsKnown, s.methodsKnown, w + " methods known") ||
                !Same(r.fieldsKnown, s.fieldsKnown, w + " fields known") ||
                !Same(r.baseClasses.size(), s.baseClasses.size(), w + " bases") ||
                !Same(r.methods.size(), s.methods.size(), w + " methods") ||
                !Same(r.fields.size(), s.fields.size(), w + " fields") ||
                !Same(r.parameterTypes.size(), s.parameterTypes.size(), w + " parameters")) {
                return false;
            }
            if (!Symbols(r.nameSymbol, s.nameSymbol, w + " name symbol") ||
                !Symbols(r.qualifier, s.qualifier, w + " qualifier")) {
                return false;
            }
            for (std::size_t i = 0; i < r.baseClasses.size(); ++i) {
                if (!Symbols(r.baseClasses[i], s.baseClasses[i], w + " base")) {
                    return false;
                }
            }
            for (std::size_t i = 0; i < r.methods.size(); ++i) {
                if (!Symbols(r.methods[i], s.methods[i], w + " method")) {
                    return false;
                }
            }
            for (std::size_t i = 0; i < r.fields.size(); ++i) {
                if (!Symbols(r.fields[i], s.fields[i], w + " field")) {
                    return false;
                }
            }
            // Pushed last, parameter types pop first, the last parameter before the first; the
            // order only decides which difference is reported.
            stack.push_back({r.underlying, s.underlying});
            stack.push_back({r.returnType, s.returnType});
            for (std::size_t i = 0; i < r.parameterTypes.size(); ++i) {
                stack.push_back({r.parameterTypes[i], s.parameterTypes[i]});
            }
        }
        return true;
    }

    bool Symbols(const Symbol* a, const Symbol* b, const std::string& where) {
        if ((a == nullptr) != (b == nullptr)) {
            return Fail(where + ": symbol presence");
        }
        // The pair is recorded before comparing, so a symbol reached again through its context or
        // type returns true at once.
        if (a == nullptr || !seenSymbols_.insert({a, b}).second) {
            return true;
        }
        const SymbolRecord& r = a->Record();
        const SymbolRecord& s = b->Record();
        std::string w = where + " symbol " + std::string(r.name);
        // Annotations are compared by name only, in order.
        std::vector<std::string> ra, sa;
        for (const auto& x : r.annotations) {
            ra.push_back(x.name);
        }
        for (const auto& x : s.annotations) {
            sa.push_back(x.name);
        }
        // The chain stops at the first failing check. The count comes first so its message shows
        // both counts, and equal counts with different names give a plain annotations message.
        // Context and type come last and may recurse.
        return Same(static_cast<int>(r.kind), static_cast<int>(s.kind), w + " kind") &&
               Same(r.name, s.name, w + " name") &&
               Same(r.displayName, s.displayName, w + " display name") &&
               Same(r.extraNumber, s.extraNumber, w + " extra number") &&
               Same(r.memberValue, s.memberValue, w + " member value") &&
               Same(r.fieldValue2, s.fieldValue2, w + " field value 2") &&
               Same(r.fieldValue3, s.fieldValue3, w + " field value 3") &&
               Same(r.flagA, s.flagA, w + " flag A") && Same(r.flagB, s.flagB, w + " flag B") &&
               Same(r.flagC, s.flagC, w + " flag C") &&
               Same(r.functionKind, s.functionKind, w + " function kind") &&
               Same(static_cast<int>(r.virtualKind), static_cast<int>(s.virtualKind),
                    w + " virtual kind") &&
               Same(ra.size(), sa.size(), w + " annotations") &&
               (ra == sa || Fail(w + " annotations")) &&
               Symbols(r.context, s.context, w + " context") && Types(r.type, s.type, w);
    }

    bool Expressions(const Expression* a, const Expression* b, const std::string& where) {
        std::vector<std::pair<const Expression*, const Expression*>> stack{{a, b}};
        while (!stack.empty()) {
            auto [x, y] = stack.back();
            stack.pop_back();
            if ((x == nullptr) != (y == nullptr)) {
                return Fail(where + ": expression presence");
            }
            // Expressions shared between nodes or conditions are compared once per pair.
            if (x == nullptr || !seenExpressions_.insert({x, y}).second) {
                continue;
            }
            const ExpressionRecord& r = x->Record();
            const ExpressionRecord& s = y->Record();
            std::string w = where + " " + ToString(r.kind);
            // temporaryValue is only checked for presence here; the value itself is pushed below
            // and compared in full. Floats are compared by bit pattern, so an identical NaN
            // matches and 0.0 differs from -0.0. Wide strings are reported only as equal or not,
            // with no values printed.
            if (!Same(static_cast<int>(r.kind), static_cast<int>(s.kind), w + " operator") ||
                !Same(r.children.size(), s.children.size(), w + " children") ||
                !Same(r.isNotDefiningOccurrence, s.isNotDefiningOccurrence, w + " defining") ||
                !Same(r.temporaryValue == nullptr, s.temporaryValue == nullptr,
                      w + " temporary value") ||
                !Same(r.hasIntegerValue, s.hasIntegerValue, w + " has integer") ||
                !Same(r.integerValue, s.integerValue, w + " integer") ||
                !Same(r.hasFloatValue, s.hasFloatValue, w + " has float") ||
                !Same(std::bit_cast<std::uint64_t>(r.floatValue),
                      std::bit_cast<std::uint64_t>(s.floatValue), w + " float") ||
                !Same(r.stringValue, s.stringValue, w + " string") ||
                !Same(r.wideStringValue == s.wideStringValue, true, w + " wide string") ||
                !Same(r.parameterIndex, s.parameterIndex, w + " parameter index") ||
                !Same(r.name, s.name, w + " name") ||
                !Same(static_cast<int>(r.primitiveKind), static_cast<int>(s.primitiveKind),
                      w + " primitive kind") ||
                !Same(static_cast<int>(r.castKind), static_cast<int>(s.castKind),
                      w + " cast kind") ||
                !Types(r.type, s.type, w) || !Types(r.typeOperand, s.typeOperand, w + " operand") ||
                !Symbols(r.symbol, s.symbol, w)) {
                return false;
            }
            for (std::size_t i = 0; i < r.children.size(); ++i) {
                stack.push_back({r.children[i], s.children[i]});
            }
            // Pushed last, the temporary value pops before the children.
            stack.push_back({r.temporaryValue, s.temporaryValue});
        }
        return true;
    }

    // Conditions match by position: first the name and the expression list, then the t, I, B and C
    // parts.
    bool Conditions(const std::vector<Condition>& a, const std::vector<Condition>& b,
                    const std::string& where) {
        if (!Same(a.size(), b.size(), where + " conditions")) {
            return false;
        }
        for (std::size_t i = 0; i < a.size(); ++i) {
            if (!Same(a[i].name, b[i].name, where + " condition name") ||
                !Same(a[i].expressions.size(), b[i].expressions.size(), where + " condition")) {
                return false;
            }
            for (std::size_t k = 0; k < a[i].expressions.size(); ++k) {
                if (!Expressions(a[i].expressions[k], b[i].expressions[k], where)) {
                    return false;
                }
            }
            if (!Expressions(a[i].tPart, b[i].tPart, where + " t") ||
                !Expressions(a[i].iPart, b[i].iPart, where + " I") ||
                !Expressions(a[i].bPart, b[i].bPart, where + " B") ||
                !Expressions(a[i].cPart, b[i].cPart, where + " C")) {
                return false;
            }
        }
        return true;
    }

    bool Graphs(Cfg* a, Cfg* b) {
        // The node count is checked before the loop, so GetNode(id) on b stays in range.
        if (!Symbols(a->GetSymbol(), b->GetSymbol(), "function") ||
            !Same(a->GetText(), b->GetText(), "text") ||
            !Same(a->callCounter_, b->callCounter_, "call counter") ||
            !Same(a->GetFormals().size(), b->GetFormals().size(), "formals") ||
            !Expressions(a->GetReturnVariable(), b->GetReturnVariable(), "return variable") ||
            !Same(a->GetNodeCount(), b->GetNodeCount(), "node count")) {
            return false;
        }
        for (std::size_t i = 0; i < a->GetFormals().size(); ++i) {
            if (!Expressions(a->GetFormals()[i], b->GetFormals()[i], "formal")) {
                return false;
            }
        }
        // Nodes pair by id, so both graphs must number their nodes alike.
        for (std::size_t id = 0; id < a->GetNodeCount(); ++id) {
            CfgNode* x = a->GetNode(id);
            CfgNode* y = b->GetNode(id);
            std::string w = "node " + std::to_string(id);
            if (!Same(static_cast<int>(x->GetKind()), static_cast<int>(y->GetKind()),
                      w + " kind") ||
                !Same(static_cast<int>(x->GetFlags()), static_cast<int>(y->GetFlags()),
                      w + " flags") ||
                // Graphs come back numbered; compare numbers where the original had them.
                (a->GetEntry()->GetTopoId() != 0 &&
                 !Same(x->GetTopoId(), y->GetTopoId(), w + " topo id")) ||
                !Same(x->GetText(), y->GetText(), w + " text") ||
                !Same(x->GetSuppression() == nullptr, y->GetSuppression() == nullptr,
                      w + " suppression") ||
                !Same(x->GetLocation() == nullptr, y->GetLocation() == nullptr, w + " location") ||
                !Same(x->GetSuccessorCount(), y->GetSuccessorCount(), w + " slots") ||
                !Same(x->GetExpressionCount(), y->GetExpressionCount(), w + " expressions") ||
                !Same(x->GetOperands().size(), y->GetOperands().size(), w + " operands") ||
                !Same(x->GetCallKind(), y->GetCallKind(), w + " call kind") ||
                !Same(x->GetCallNumber(), y->GetCallNumber(), w + " call number") ||
                !Same(x->GetArguments().size(), y->GetArguments().size(), w + " arguments") ||
                !Types(x->GetThrownType(), y->GetThrownType(), w + " thrown") ||
                !Types(x->Details().thrownType, y->Details().thrownType, w + " stored type") ||
                !Conditions(x->Details().preconditions, y->Details().preconditions, w + " pre") ||
                !Conditions(x->Details().postconditions, y->Details().postconditions,
                            w + " post") ||
                !Conditions(x->Details().failurePostconditions, y->Details().failurePostconditions,
                            w + " failure post")) {
                return false;
            }
            // y's suppression is non-null here, because presence was compared above.
            if (x->GetSuppression() != nullptr &&
                !Same(x->GetSuppression()->ToString(), y->GetSuppression()->ToString(),
                      w + " suppression")) {
                return false;
            }
            // Likewise, m is non-null whenever l is.
            if (const Location* l = x->GetLocation()) {
                const Location* m = y->GetLocation();
                if (!Same(std::string(l->fileName), std::string(m->fileName), w + " file") ||
                    !Same(l->line, m->line, w + " line") ||
                    !Same(l->column, m->column, w + " column")) {
                    return false;
                }
            }
            // Edges are compared by target id only; the targets themselves are compared in their
            // own turn of the node loop.
            for (std::size_t k = 0; k < x->GetSuccessorCount(); ++k) {
                CfgNode* sx = x->GetSuccessor(k);
                CfgNode* sy = y->GetSuccessor(k);
                if (!Same(sx == nullptr, sy == nullptr, w + " slot") ||
                    (sx != nullptr && !Same(sx->GetId(), sy->GetId(), w + " edge"))) {
                    return false;
                }
            }
            for (std::size_t k = 0; k < x->GetExpressionCount(); ++k) {
                if (!Expressions(x->GetExpressions()[k], y->GetExpressions()[k], w)) {
                    return false;
                }
            }
            for (std::size_t k = 0; k < x->GetOperands().size(); ++k) {
                if (!Symbols(x->GetOperands()[k], y->GetOperands()[k], w + " operand")) {
                    return false;
                }
            }
            for (std::size_t k = 0; k < x->GetArguments().size(); ++k) {
                if (!Same(x->GetArguments()[k].kind, y->GetArguments()[k].kind,
                          w + " argument kind") ||
                    !Expressions(x->GetArguments()[k].expression, y->GetArguments()[k].expression,
                                 w + " argument")) {
                    return false;
                }
            }
            // The call target is compared only when x is a call; the node kinds already matched
            // above.
            if (x->IsCall() && !Expressions(x->GetFunction(), y->GetFunction(), w + " target")) {
                return false;
            }
        }
        return true;
    }

private:
    // The seen sets live as long as the Comparer, so anything shared between nodes is compared
    // once over the whole graph.
    std::set<std::pair<const Type*, const Type*>> seenTypes_;
    std::set<std::pair<const Symbol*, const Symbol*>> seenSymbols_;
    std::set<std::pair<const Expression*, const Expression*>> seenExpressions_;
};

}  // namespace

std::string DescribeDifference(Cfg* original, Cfg* readBack) {
    // A new Comparer per call starts with empty seen sets; an empty result means no difference was
    // found.
    Comparer comparer;
    comparer.Graphs(original, readBack);
    return comparer.difference;
}

}  // namespace Qor::IO::Testing
