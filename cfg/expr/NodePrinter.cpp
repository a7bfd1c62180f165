/*
 * Builds the source form of control-flow graph nodes and hands every expression inside them to
 * Print. PrintNode chooses by node kind; calls go to PrintCall. PrintCall lays out a member call's
 * object before the target name and then the remaining arguments, marking object and hidden return
 * arguments with comments.
 */
#include <string>

#include "cfg/cfg/CfgNode.h"
#include "cfg/expr/Expression.h"
#include "cfg/expr/ExpressionPrinter.h"
#include "cfg/symbol/Symbol.h"
#include "cfg/type/TypeManager.h"

namespace Qor::IR {

namespace {

// Member calls: argument 0 is the object the function is called on.
constexpr std::uint32_t kMemberCall = 1;

std::string TargetName(const CfgNode* call) {
    const Symbol* target = call->GetTarget();
    return target != nullptr ? PrintSymbolName(target) : "?";
}

}  // namespace

std::string PrintCall(const CfgNode* call, std::uint32_t flags) {
    if (call == nullptr) {
        return {};
    }
    const std::vector<CallArgument>& arguments = call->GetArguments();
    std::string out;
    std::size_t first = 0;
    // A member call without arguments has no object to show; it prints as a
    // plain call.
    if (call->GetCallKind() == kMemberCall && !arguments.empty()) {
        // An Address operand prints as its operand with ".", so &obj gives "obj.f(...)". Any other
        // object uses "->", and only a plain Symbol object goes without parentheses; for example,
        // p gives "p->f(...)".
        const Expression* object = arguments[0].expression;
        const char* access = "->";
        if (object != nullptr && object->GetKind() == Operator::Address) {
            object = object->GetChild(0);
            access = ".";
        }
        const bool isSymbol = object != nullptr && object->GetKind() == Operator::Symbol;
        const std::string objectText = Print(object, flags);
        out += isSymbol ? objectText : "(" + objectText + ")";
        out += access;
        first = 1;
    }
    out += TargetName(call);
    out += "(";
    // When an object was printed before the target, the argument list starts after it.
    for (std::size_t i = first; i < arguments.size(); ++i) {
        if (i > first) {
            out += ", ";
        }
        // These markers go before any argument of that kind, including the first one of a plain
        // call.
        if (arguments[i].kind == kArgumentThis) {
            out += "/*this*/";
        } else if (arguments[i].kind == kArgumentReturn) {
            out += "/*return*/";
        }
        out += Print(arguments[i].expression, flags);
    }
    out += ")";
    return out;
}

std::string PrintNode(const CfgNode* node, std::uint32_t flags) {
    if (node == nullptr) {
        return {};
    }
    switch (node->GetKind()) {
        case CfgNodeKind::Branch:
        case CfgNodeKind::Switch: {
            const Expression* expr = node->GetExpression();
            return expr != nullptr ? Print(expr, flags) : "?";
        }
        case CfgNodeKind::Call:
            return PrintCall(node, flags);
        case CfgNodeKind::Declaration: {
            const Symbol* variable = node->GetVariable();
            if (variable == nullptr) {
                return {};
            }
            const std::string name = PrintSymbolName(variable);
            // A variable with a type prints as a full declaration with its name; an untyped one
            // prints as its bare name.
            return variable->GetType() != nullptr ? ToDeclarationString(variable->GetType(), name)
                                                  : name;
        }
        case CfgNodeKind::Expression:
        case CfgNodeKind::Return:
        case CfgNodeKind::Throw: {
            const Expression* expr = node->GetExpression();
            return expr != nullptr ? Print(expr, flags) : std::string();
        }
        default:
            return {};
    }
}

}  // namespace Qor::IR
