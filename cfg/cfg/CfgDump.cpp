// Graph dumps: the dot language, the labelled listing, the text dump and the
// one-line node description.

#include <algorithm>
#include <cctype>
#include <cinttypes>
#include <cstdio>
#include <ostream>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "cfg/cfg/Cfg.h"
#include "cfg/expr/DebugPrinter.h"
#include "cfg/expr/Expression.h"
#include "cfg/symbol/Symbol.h"
#include "cfg/type/TypeManager.h"
#include "utility/Assert.h"

namespace Qor::IR {

namespace {

// Indentation of the lines that follow a node's header line.
constexpr std::string_view kMargin = "      ";

// Gives the symbol's name, or "(NULL)" when there is no symbol. The view points into the symbol's
// own storage or at a literal, so it lives only as long as the symbol does.
std::string_view NameOf(const Symbol* symbol) {
    return symbol != nullptr ? symbol->GetName() : std::string_view("(NULL)");
}

// A null expression and an expression with no symbol both come out as "(NULL)".
std::string_view NameOf(const Expression* expression) {
    return NameOf(expression != nullptr ? expression->GetSymbol() : nullptr);
}

// Gives "<indirect>" when there is no call node or the call has no target. Return and unwind nodes
// pass their call node here, so a return node with no call also prints "<indirect>".
std::string_view CallTargetName(const CfgNode* call) {
    if (call == nullptr || call->GetTarget() == nullptr) {
        return "<indirect>";
    }
    return call->GetTarget()->GetName();
}

// This suffix goes straight after the operator name in the tree dump. Any kind not listed here
// adds no tag at all.
const char* CastTag(CastKind kind) {
    switch (kind) {
        case CastKind::Raw:
            return "(Raw)";
        case CastKind::Widen:
            return "(Widen)";
        case CastKind::Narrow:
            return "(Narrow)";
        case CastKind::FloatingPoint:
            return "(FloatingPoint)";
        case CastKind::Pointer:
            return "(Pointer)";
        default:
            return "";
    }
}

// "%g" keeps six significant digits and switches to exponent form for large or small values. For
// example, 0.1 prints as "0.1" and 1e20 as "1e+20". A 64-byte buffer holds any double printed this
// way.
std::string FormatFloat(double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%g", value);
    return buffer;
}

// One line per expression, children two blanks deeper than their parent. With
// `inlineFirst` the first line's indentation is left out (the caller has
// already written a prefix). Iterative: trees may be arbitrarily deep.
void DumpTree(std::ostream& out, const Expression* root, std::size_t indent, bool inlineFirst) {
    // Each stack entry is either an expression line or, when `fieldOf` is set, the FIELD line that
    // belongs to a Dot or Arrow node.
    struct Item {
        const Expression* expression;
        std::size_t indent;
        const Expression* fieldOf;  // non-null: the FIELD line of this Dot or Arrow
    };
    // The root may be null. It then prints a single "NULL" line.
    std::vector<Item> stack{{root, indent, nullptr}};
    bool first = true;
    while (!stack.empty()) {
        Item item = stack.back();
        stack.pop_back();
        // Only the first item popped skips its indentation, and only when `inlineFirst` is set.
        // Every later line is indented to its own depth.
        if (!(first && inlineFirst)) {
            out << std::string(item.indent, ' ');
        }
        first = false;
        // The field of a Dot or Arrow is the symbol of that Dot or Arrow expression itself, not of
        // any child.
        if (item.fieldOf != nullptr) {
            const Symbol* field = item.fieldOf->GetSymbol();
            if (field == nullptr) {
                out << "NULL\n";
                continue;
            }
            // A field "x" at member value 4 prints FIELD "x"  +4, followed by its quoted type
            // string, or <NULL> if it has no type.
            out << "FIELD \"" << field->GetName() << "\"  +" << field->GetMemberValue();
            if (field->GetType() != nullptr) {
                out << " \"" << ToDebugString(field->GetType()) << '"';
            } else {
                out << " <NULL>";
            }
            out << '\n';
            continue;
        }
        const Expression* e = item.expression;
        if (e == nullptr) {
            out << "NULL\n";
            continue;
        }
        // ToString may give null for a kind it does not know. The line then shows "Operator::?".
        const char* name = ToString(e->GetKind());
        out << (name != nullptr ? name : "Operator::?") << CastTag(e->GetCastKind());
        if (e->GetKind() == Operator::Symbol) {
            if (e->GetSymbol() != nullptr) {
                out << " \"" << e->GetSymbol()->GetName() << '"';
            } else {
                out << " (NULL)";
            }
        } else if (e->GetKind() == Operator::Constant) {
            // The integer value is checked first. A constant that holds neither an integer nor a
            // float prints no value.
            if (e->HasIntegerValue()) {
                out << " =" << e->GetIntegerValue();
            } else if (e->IsFloatConstant()) {
                out << " =" << FormatFloat(e->GetFloatValue());
            }
        }
        if (e->GetType() != nullptr) {
            // After the type string comes a slash and the type's size, so a 4-byte type ends in
            // "/4".
            out << " \"" << ToDebugString(e->GetType()) << "\"/" << e->GetType()->GetSize();
        } else {
            out << " <NULL>";
        }
        out << '\n';
        std::size_t childIndent = item.indent + 2;
        // The FIELD item is pushed before the children, so it sits below them on the stack. It is
        // therefore printed after the whole subtree of every child, as the node's last line.
        if (e->GetKind() == Operator::Dot || e->GetKind() == Operator::Arrow) {
            stack.push_back({nullptr, childIndent, e});
        }
        auto children = e->GetChildren();
        // Children are pushed in reverse so that child 0 is popped, and printed, first. Writing
        // `i-- > 0` keeps the unsigned count from wrapping when there are no children.
        for (std::size_t i = children.size(); i-- > 0;) {
            stack.push_back({children[i], childIndent, nullptr});
        }
    }
}

// An empty list prints nothing, not even its title. The title goes at column 8, and each condition
// name and part label at column 10.
void DumpConditions(std::ostream& out, Utility::CheckedSpan<Condition> conditions,
                    const char* title) {
    if (conditions.empty()) {
        return;
    }
    const std::string margin(10, ' ');
    out << std::string(8, ' ') << title << '\n';
    for (const Condition& condition : conditions) {
        out << margin << condition.name << '\n';
        // Parts always appear in the order t, I, B, C, and a null part is skipped. Each label is
        // four characters wide after the 10-column margin, so the tree's root line starts at
        // column 14, matching the indent passed in, and its children go to 16.
        const std::pair<const char*, Expression*> parts[] = {{" t: ", condition.tPart},
                                                             {" I: ", condition.iPart},
                                                             {" B: ", condition.bPart},
                                                             {" C: ", condition.cPart}};
        for (const auto& [label, part] : parts) {
            if (part != nullptr) {
                out << margin << label;
                DumpTree(out, part, 14, true);
            }
        }
        // "%2d: " prints " 0: " or "12: ", which is also four columns wide. This keeps numbered
        // expressions aligned with the labelled parts for numbers up to 99.
        int number = 0;
        for (const Expression* expression : condition.expressions) {
            char prefix[32];
            std::snprintf(prefix, sizeof prefix, "%2d: ", number++);
            out << margin << prefix;
            DumpTree(out, expression, 14, true);
        }
    }
}

// "name" "type", or (NULL) / (no type).
std::string DescribeVariable(const Expression* variable) {
    // A null variable gives only " (NULL)", with no type part. Otherwise the name, or " (NULL)",
    // is always followed by a type part.
    if (variable == nullptr) {
        return " (NULL)";
    }
    std::string text;
    if (variable->GetSymbol() != nullptr) {
        text = '"' + std::string(variable->GetSymbol()->GetName()) + '"';
    } else {
        text = " (NULL)";
    }
    if (variable->GetType() != nullptr) {
        text += " \"" + ToDebugString(variable->GetType()) + '"';
    } else {
        text += " (no type)";
    }
    return text;
}

// Each char is converted to unsigned char before tolower. Passing a negative char value to tolower
// is undefined.
std::string FoldCase(std::string_view text) {
    std::string folded(text);
    for (char& c : folded) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return folded;
}

// Id order, except that nodes are grouped by source file (first appearance
// first, file names compared ignoring case). A node without a location stays
// with the node before it.
std::vector<CfgNode*> GroupByFile(const std::vector<CfgNode*>& nodes) {
    // `groupOf` maps the case-folded file name to the index of its group in `groups`. `current` is
    // the group that receives nodes without a location.
    std::unordered_map<std::string, std::size_t> groupOf;
    std::vector<std::vector<CfgNode*>> groups;
    std::size_t current = 0;
    for (CfgNode* node : nodes) {
        // Before any group exists, a node without a location opens a group of its own under an
        // empty key. After that, such nodes keep `current` and join the previous node's group.
        if (node->GetLocation() != nullptr || groups.empty()) {
            std::string key =
                node->GetLocation() != nullptr ? FoldCase(node->GetLocation()->fileName) : "";
            // emplace never replaces an existing entry. A file seen before therefore gets back its
            // first group. For nodes 0 in A, 1 in B and 2 in a, the output order is 0, 2, 1.
            auto [it, added] = groupOf.emplace(std::move(key), groups.size());
            if (added) {
                groups.emplace_back();
            }
            current = it->second;
        }
        groups[current].push_back(node);
    }
    // Groups are joined in the order they were created. Inside a group, the nodes keep their
    // original id order.
    std::vector<CfgNode*> ordered;
    ordered.reserve(nodes.size());
    for (const auto& group : groups) {
        ordered.insert(ordered.end(), group.begin(), group.end());
    }
    return ordered;
}

}  // namespace

// With `dotMode` this writes a digraph with one labelled box per node. Without it, it writes a
// plain listing whose continuation lines start with a tab.
void Cfg::WriteDot(std::ostream& out, bool dotMode) {
    // In dot output the separator is a literal backslash-n inside the quoted label, which dot
    // shows as a line break.
    const std::string_view sep = dotMode ? "\\n" : "\n\t";
    // Quotes and backslashes are always escaped, and newlines in names or expressions become the
    // separator. A raw newline or quote would otherwise end the label early.
    auto escape = [sep](std::string_view text) {
        std::string escaped;
        escaped.reserve(text.size());
        for (char c : text) {
            if (c == '"') {
                escaped += "\\\"";
            } else if (c == '\n') {
                escaped += sep;
            } else if (c == '\\') {
                escaped += "\\\\";
            } else {
                escaped += c;
            }
        }
        return escaped;
    };
    const std::string functionName = escape(GetFunctionName());
    if (dotMode) {
        out << "digraph \"" << functionName << "\" {\n";
        out << "node [ fontname=Helvetica, shape=box ];\n";
    } else {
        out << "Cfg for \"" << functionName << "\"\n";
    }
    // This is computed once, before the node loop. GetLoopInfo is asked only when the graph is
    // reducible.
    const bool irreducible = IsIrreducible();

    for (CfgNode* node : nodes_) {
        if (dotMode) {
            out << node->GetId() << " [ label = \"";
        }
        // In dot mode the id is written twice: once as the graph node's name, and once at the
        // start of its label.
        out << node->GetId() << ' ' << ToString(node->GetKind());
        switch (node->GetKind()) {
            case CfgNodeKind::Entry: {
                out << ' ' << functionName << '(';
                for (std::size_t i = 0; i < formals_.size(); ++i) {
                    out << (i != 0 ? ", " : "") << escape(NameOf(formals_[i]));
                }
                out << ')';
                if (returnVariable_ != nullptr) {
                    out << sep << "returns " << escape(NameOf(returnVariable_));
                }
                break;
            }
            case CfgNodeKind::Call: {
                // A call without a target stops the dump here. The text dump and DescribeNode
                // print "<indirect>" for such a call instead.
                if (node->GetTarget() == nullptr) {
                    RUK_FAIL("!\"Call must have target\"");
                }
                out << ' ' << escape(node->GetTarget()->GetName());
                if (Expression* function = node->GetFunction()) {
                    out << sep << "f: " << escape(DebugString(function));
                }
                const std::vector<CallArgument>& arguments = node->GetArguments();
                for (std::size_t i = 0; i < arguments.size(); ++i) {
                    out << sep << i << ": " << escape(DebugString(arguments[i].expression));
                }
                break;
            }
            case CfgNodeKind::CatchBegin: {
                // The caught value is taken from the first operand, if there is one. Only its type
                // is shown.
                const Symbol* caught =
                    node->GetOperands().empty() ? nullptr : node->GetOperands()[0];
                if (caught != nullptr && caught->GetType() != nullptr) {
                    out << sep << escape(ToDebugString(caught->GetType()));
                }
                break;
            }
            case CfgNodeKind::Declaration:
            case CfgNodeKind::StaticDeclarationBegin: {
                const Symbol* variable = node->GetVariable();
                if (variable != nullptr) {
                    out << sep << escape(variable->GetName());
                    if (variable->GetType() != nullptr) {
                        out << sep << escape(ToDebugString(variable->GetType()));
                    }
                }
                break;
            }
            default: {
                const Expression* expression = node->GetExpression();
                if (expression != nullptr) {
                    out << sep << escape(DebugString(expression));
                    if (expression->GetType() != nullptr) {
                        out << sep << escape(ToDebugString(expression->GetType()));
                    }
                }
                break;
            }
        }
        out << sep;
        // Only the Entry node shows its file name. Other nodes show "line(12)" and the like, and a
        // node without a location shows "?".
        if (const Location* location = node->GetLocation()) {
            if (node->GetKind() == CfgNodeKind::Entry) {
                out << escape(location->fileName);
            } else {
                out << "line";
            }
            out << '(' << location->line << ')';
        } else {
            out << '?';
        }
        if (node->IsInTry()) {
            out << " (in __try)";
        }
        if (irreducible) {
            out << " [Loop Level = I.R. -> I.R.]";
        } else {
            LoopInfo info = GetLoopInfo(node->GetId());
            out << " [Loop Level =" << info.level << " ->"
                << (info.loopParent != nullptr ? info.loopParent->GetId() : 0) << ']';
        }
        out << (dotMode ? "\"];\n" : "\n");
    }

    for (CfgNode* node : nodes_) {
        const CfgNodeSuccessors& successors = node->successors_;
        for (CfgNode* successor : successors) {
            if (dotMode) {
                // Null successor slots are left out of the dot graph but still listed as NULL in
                // text mode.
                if (successor == nullptr) {
                    continue;
                }
                out << node->GetId() << " -> " << successor->GetId()
                    << "[ color = " << (successor == successors[0] ? "forestgreen" : "blue");
                if (node->GetKind() == CfgNodeKind::Switch) {
                    out << ", label = default ";
                }
                out << "];\n";
            } else {
                out << node->GetId() << " -> ";
                if (successor != nullptr) {
                    out << successor->GetId();
                } else {
                    out << "NULL";
                }
                out << '\n';
            }
        }
        if (node->IsCall()) {
            for (std::size_t slot = 0; slot < 2 && slot < successors.size(); ++slot) {
                out << node->GetId() << " -> ";
                if (successors[slot] != nullptr) {
                    out << successors[slot]->GetId();
                } else {
                    out << "NULL";
                }
                out << ";\n";
            }
        }
    }
    if (dotMode) {
        out << "}\n";
    }
}

// The function header and its formals, return variable and optional va_list come first, followed
// by one block per node in file-grouped order.
void Cfg::WriteText(std::ostream& out) {
    const std::string_view functionName = GetFunctionName();
    out << "Cfg for " << functionName << '\n';
    for (std::size_t i = 0; i < formals_.size(); ++i) {
        out << "  Formal #" << i << ": " << DescribeVariable(formals_[i]) << '\n';
    }
    out << "  Returns:   " << DescribeVariable(returnVariable_) << '\n';
    if (const Expression* vaList = GetVaList()) {
        out << "  va_list:   " << DescribeVariable(vaList) << '\n';
    }
    out << '\n';

    for (CfgNode* node : GroupByFile(nodes_)) {
        char header[48];
        // The id is right-aligned in five columns and followed by a space, so id 42 becomes "   42
        // ".
        std::snprintf(header, sizeof header, "%5" PRIu64 " ", node->GetId());
        out << header << ToString(node->GetKind());
        if (const Location* location = node->GetLocation()) {
            out << " line(" << location->line << ')';
        }
        out << '\n';

        switch (node->GetKind()) {
            case CfgNodeKind::Branch:
            case CfgNodeKind::Switch:
            case CfgNodeKind::Expression:
            case CfgNodeKind::Return:
                // These trees start on their own line at the margin width, 6, with each level of
                // children two columns deeper.
                DumpTree(out, node->GetExpression(), kMargin.size(), false);
                break;
            case CfgNodeKind::CallReturn:
                // The call's target name is printed, followed by " =  " and the assigned
                // expression when there is one.
                out << "  " << CallTargetName(node->GetCallNode());
                if (node->GetExpression() != nullptr) {
                    out << " =  ";
                    DumpTree(out, node->GetExpression(), 4, true);
                } else {
                    out << '\n';
                }
                break;
            case CfgNodeKind::CallUnwind:
                out << "  " << CallTargetName(node->GetCallNode()) << '\n';
                break;
            case CfgNodeKind::Entry:
                out << kMargin << functionName << '\n';
                DumpConditions(out, node->GetPreconditions(), "Preconditions");
                break;
            case CfgNodeKind::Exit:
                out << kMargin << functionName << '\n';
                DumpConditions(out, node->GetPostconditions(), "Postconditions");
                break;
            case CfgNodeKind::ExceptionExit:
                out << kMargin << functionName << '\n';
                break;
            case CfgNodeKind::Throw:
                // A Throw with no expression is shown as a rethrow.
                if (node->GetExpression() != nullptr) {
                    out << kMargin << "e: ";
                    DumpTree(out, node->GetExpression(), kMargin.size() + 2, true);
                } else {
                    out << kMargin << " (rethrow)\n";
                }
                break;
            case CfgNodeKind::Declaration:
            case CfgNodeKind::StaticDeclarationBegin:
                out << kMargin << NameOf(node->GetVariable()) << '\n';
                break;
            case CfgNodeKind::Call: {
                // The function tree follows "f: " on the same line, and each argument follows a
                // "%2zu: " prefix. After them come the three condition lists.
                out << "  " << CallTargetName(node) << " f: ";
                DumpTree(out, node->GetFunction(), 4, true);
                const std::vector<CallArgument>& arguments = node->GetArguments();
                for (std::size_t i = 0; i < arguments.size(); ++i) {
                    char prefix[40];
                    std::snprintf(prefix, sizeof prefix, "%2zu: ", i);
                    out << prefix;
                    DumpTree(out, arguments[i].expression, 4, true);
                }
                DumpConditions(out, node->GetPreconditions(), "Preconditions");
                DumpConditions(out, node->GetPostconditions(), "Postconditions");
                DumpConditions(out, node->GetFailurePostconditions(), "Failure Postconditions");
                auto idOf = [](const CfgNode* n) {
                    return n != nullptr ? std::to_string(n->GetId()) : std::string("(null)");
                };
                // Successor slot 0 is shown as the return node and slot 1 as the unwind node. A
                // slot that is missing or null prints "(null)".
                out << "      return: "
                    << idOf(node->GetSuccessorCount() > 0 ? node->GetSuccessor(0) : nullptr)
                    << "  unwind: "
                    << idOf(node->GetSuccessorCount() > 1 ? node->GetSuccessor(1) : nullptr)
                    << '\n';
                break;
            }
            default:
                break;
        }

        out << "      edges:";
        const CfgNodeSuccessors& successors = node->successors_;
        // A Switch lists one line per slot. Slot 0 is the default; every other slot is followed by
        // the case label expression at the same index.
        if (node->GetKind() == CfgNodeKind::Switch) {
            out << '\n';
            for (std::size_t slot = 0; slot < successors.size(); ++slot) {
                char line[64];
                std::snprintf(line, sizeof line, "        %zu -> ", slot);
                out << line;
                std::string target = "(null)";
                if (successors[slot] != nullptr) {
                    // The id is left-aligned in six columns, and then padded to at least eight, as
                    // is "(null)". So id 7 becomes "7" plus seven spaces.
                    std::snprintf(line, sizeof line, "%-6" PRIu64, successors[slot]->GetId());
                    target = line;
                }
                target.resize(std::max<std::size_t>(target.size(), 8), ' ');
                out << target;
                if (slot == 0) {
                    out << '\n';  // the default has no label
                    continue;
                }
                const Expression* label =
                    slot < node->GetExpressionCount() ? node->GetExpression(slot) : nullptr;
                DumpTree(out, label, 18, true);
            }
        } else if (successors.empty()) {
            // A node with no successor slots prints "none" instead of an empty list.
            out << "  none\n";
        } else {
            for (std::size_t slot = 0; slot < successors.size(); ++slot) {
                out << (slot != 0 ? ", " : "  ") << slot << " -> ";
                if (successors[slot] != nullptr) {
                    out << successors[slot]->GetId();
                } else {
                    out << "(null)";
                }
            }
            out << '\n';
        }
    }
}

// Builds a one-line summary of a node. The "Nopped" prefix is added only for Call, Branch and
// Expression nodes.
std::string Cfg::DescribeNode(const CfgNode* node) const {
    RUK_ASSERT(node != NULL);
    const bool nopped = node->IsNopped();
    auto debug = [](const Expression* e) {
        return e != nullptr ? DebugString(e) : std::string("<NULL>");
    };
    switch (node->GetKind()) {
        case CfgNodeKind::Entry:
        case CfgNodeKind::Exit:
        case CfgNodeKind::ExceptionExit:
            return std::string(ToString(node->GetKind())) + ' ' + std::string(GetFunctionName());
        case CfgNodeKind::Call:
            // Unlike WriteDot, a call without a target is not fatal here. It is named
            // "<indirect>".
            return (nopped ? "Nopped Call " : "Call ") + std::string(CallTargetName(node));
        case CfgNodeKind::CallReturn:
        case CfgNodeKind::CallUnwind:
            return std::string(ToString(node->GetKind())) + ' ' +
                   std::string(CallTargetName(node->GetCallNode()));
        case CfgNodeKind::Branch:
            return (nopped ? "Nopped Branch " : "Branch ") + debug(node->GetExpression());
        case CfgNodeKind::Expression:
            return (nopped ? "Nopped Expression " : "Expression ") + debug(node->GetExpression());
        case CfgNodeKind::Declaration:
        case CfgNodeKind::StaticDeclarationBegin:
            return std::string(ToString(node->GetKind())) + ' ' +
                   std::string(NameOf(node->GetVariable()));
        // The line:column is added only when there is a location. Without one, the text is
        // "EndScope " with a trailing space.
        case CfgNodeKind::EndScope: {
            std::string text = "EndScope ";
            if (const Location* location = node->GetLocation()) {
                text += std::to_string(location->line) + ':' + std::to_string(location->column);
            }
            return text;
        }
        default:
            // Every other kind is described by its kind name alone.
            return ToString(node->GetKind());
    }
}

}  // namespace Qor::IR
