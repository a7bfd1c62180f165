/*
 * Builds the debug text of an expression tree from an explicit stack of pending pieces. Run pops
 * one piece at a time: text is appended, a symbol or type prints its name or debug text, and an
 * expression goes to Expand. Expand writes the operator label straight into the output and pushes
 * the rest (children, separators, the closing parenthesis) to be printed later. The stack is
 * last-in first-out, so pieces are pushed in reverse to come out left to right. An Address
 * directly over a Dereference, or the reverse, cancels out and prints only the inner operand.
 */
#include "cfg/expr/DebugPrinter.h"

#include <cinttypes>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

#include "cfg/expr/Expression.h"
#include "cfg/symbol/Symbol.h"
#include "cfg/type/TypeManager.h"
#include "utility/Assert.h"

namespace Qor::IR {

namespace {

// Like the source printer, a machine over a stack of pending pieces: no
// recursion, linear in the size of the tree.
class DebugPrinter {
public:
    // Starts from the root and loops until nothing is pending. out_ is moved out at the end, so a
    // printer is good for one run; DebugString builds a fresh one for each call.
    std::string Run(const Expression* root) {
        stack_.push_back(Piece::Expr(root));
        while (!stack_.empty()) {
            // The piece is copied before the pop because Expand may push onto stack_ and
            // reallocate it.
            const Piece piece = stack_.back();
            stack_.pop_back();
            switch (piece.kind) {
                case Piece::Kind::Text:
                    out_ += static_cast<const char*>(piece.ptr);
                    break;
                case Piece::Kind::Expr:
                    Expand(static_cast<const Expression*>(piece.ptr));
                    break;
                case Piece::Kind::SymbolName:
                    AppendSymbolName(static_cast<const Symbol*>(piece.ptr));
                    break;
                case Piece::Kind::TypeText:
                    out_ += ToDebugString(static_cast<const Type*>(piece.ptr));
                    break;
            }
        }
        return std::move(out_);
    }

private:
    struct Piece {
        enum class Kind : std::uint8_t { Text, Expr, SymbolName, TypeText };
        Kind kind;
        // Text: const char*; Expr: the expression; SymbolName: the symbol;
        // TypeText: the type.
        const void* ptr;

        static Piece Text(const char* text) { return {Kind::Text, text}; }
        static Piece Expr(const Expression* expr) { return {Kind::Expr, expr}; }
        static Piece NameOf(const Symbol* symbol) { return {Kind::SymbolName, symbol}; }
        static Piece TypeOf(const Type* type) { return {Kind::TypeText, type}; }
    };

    // Pushes in reverse so the first listed piece ends up on top. For example, Then({A, ",", B,
    // ")"}) pushes ")", B, ",", A, and A is printed first.
    void Then(std::initializer_list<Piece> pieces) {
        for (auto it = pieces.end(); it != pieces.begin();) {
            stack_.push_back(*--it);
        }
    }

    // Writes "Operator::Name(" now; the caller schedules the arguments and ")".
    void OpenLabel(Operator op) {
        out_ += ToString(op);
        out_ += "(";
    }

    // A null pointer here is usually a missing child, and it prints as "<NULL>". Cases handled in
    // the switch return; the rest fall through to the unary and binary checks below.
    void Expand(const Expression* e) {
        if (e == nullptr) {
            out_ += "<NULL>";
            return;
        }
        const Operator op = e->GetKind();
        switch (op) {
            case Operator::Nop:
                RUK_FAIL("!\"Not handled\"");
            case Operator::Constant:
                ExpandConstant(e);
                return;
            case Operator::String:
                out_ += "STR(\"";
                out_ += e->GetStringValue();
                out_ += "\")";
                return;
            case Operator::WideString:
                out_ += "STR(L\"";
                for (char16_t unit : e->GetWideStringValue()) {
                    // Each UTF-16 code unit becomes a single char, so only units in the char range
                    // print as themselves.
                    out_ += static_cast<char>(unit);
                }
                out_ += "\")";
                return;
            case Operator::Field: {
                OpenLabel(op);
                const Symbol* field = e->GetSymbol();
                if (field != nullptr) {
                    out_ += '"';
                    out_ += field->GetName();
                    out_ += "\".";
                    // A field prints as its quoted name followed by its member value, e.g. "x".4.
                    out_ += std::to_string(field->GetMemberValue());
                } else {
                    out_ += "<NULL>";
                }
                out_ += ")";
                return;
            }
            case Operator::Symbol:
                OpenLabel(op);
                AppendSymbolName(e->GetSymbol());
                out_ += ")";
                return;
            case Operator::CurrentException:
                OpenLabel(op);
                out_ += ")";
                return;
            case Operator::InexpressiblePrimitive:
                out_ += "PRIMOP_INEXPRESSIBLE";
                return;
            case Operator::StaticTypeId:
                OpenLabel(op);
                out_ += ToDebugString(e->GetTypeOperand());
                out_ += ")";
                return;
            case Operator::Address:
            case Operator::Dereference: {
                // Address and Dereference need a first child, because GetChild stops the process
                // on an index past the count.
                const Expression* operand = e->GetChild(0);
                if (operand != nullptr) {
                    const Operator inner = operand->GetKind();
                    if ((op == Operator::Address && inner == Operator::Dereference) ||
                        (op == Operator::Dereference && inner == Operator::Address)) {
                        // Only the inner operand is pushed, and it is expanded when popped, so
                        // chains cancel pair by pair:
                        // Address(Dereference(Address(Dereference(p)))) prints just p's text.
                        stack_.push_back(Piece::Expr(operand->GetChild(0)));
                        return;
                    }
                }
                OpenLabel(op);
                Then({Piece::Expr(operand), Piece::Text(")")});
                return;
            }
            case Operator::Dot:
            case Operator::Arrow:
                OpenLabel(op);
                Then({Piece::Expr(e->GetChild(0)), Piece::Text(","), Piece::NameOf(e->GetSymbol()),
                      Piece::Text(")")});
                return;
            case Operator::CatchTest:
            case Operator::DynamicCast:
                OpenLabel(op);
                Then({Piece::Expr(e->GetChild(0)), Piece::Text(","),
                      Piece::TypeOf(e->GetTypeOperand()), Piece::Text(")")});
                return;
            case Operator::Question:
            case Operator::ArrayInit:
            case Operator::StructInit: {
                OpenLabel(op);
                out_ += "{";
                stack_.push_back(Piece::Text("})"));
                const auto children = e->GetChildren();
                // The loop walks from the last child to the first and pushes a ", " before every
                // child except the first, so child 0 is on top. With three children the output is
                // "{c0, c1, c2})"; with none it is "{})".
                for (std::size_t i = children.size(); i-- > 0;) {
                    stack_.push_back(Piece::Expr(children[i]));
                    if (i > 0) {
                        stack_.push_back(Piece::Text(", "));
                    }
                }
                return;
            }
            default:
                break;
        }
        // This relies on the enum's order: every operator between Negate and ImplicitCast prints
        // as its label around its first child.
        if (op == Operator::AnnotationPrimitive ||
            (op >= Operator::Negate && op <= Operator::ImplicitCast) ||
            op == Operator::DynamicTypeId || op == Operator::Unary) {
            OpenLabel(op);
            Then({Piece::Expr(e->GetChild(0)), Piece::Text(")")});
            return;
        }
        if (IsBinaryOperator(op)) {
            OpenLabel(op);
            // Binary operands are separated by "," with no space, unlike the list forms above.
            Then({Piece::Expr(e->GetChild(0)), Piece::Text(","), Piece::Expr(e->GetChild(1)),
                  Piece::Text(")")});
            return;
        }
        RUK_FAIL("!\"expression Operator not implemented\"");
    }

    void ExpandConstant(const Expression* e) {
        char buffer[64] = {};
        if (e->HasIntegerValue()) {
            // The integer is printed as unsigned, so -1 prints as CST(18446744073709551615). The
            // 64-byte buffer holds the longest of these forms.
            std::snprintf(buffer, sizeof buffer, "CST(%" PRIu64 ")",
                          static_cast<std::uint64_t>(e->GetIntegerValue()));
        } else if (e->IsFloatConstant()) {
            // %g keeps at most six significant digits: 0.1 prints as CSTF(0.1) and 1e20 as
            // CSTF(1e+20).
            std::snprintf(buffer, sizeof buffer, "CSTF(%g)", e->GetFloatValue());
        } else {
            // A Constant that carries neither an integer nor a float value prints as CST(?).
            std::snprintf(buffer, sizeof buffer, "CST(?)");
        }
        out_ += buffer;
    }

    void AppendSymbolName(const Symbol* symbol) {
        if (symbol != nullptr) {
            out_ += symbol->GetName();
        } else {
            out_ += "<NULL>";
        }
    }

    std::vector<Piece> stack_;
    std::string out_;
};

}  // namespace

std::string DebugString(const Expression* expr) {
    return DebugPrinter().Run(expr);
}

}  // namespace Qor::IR
