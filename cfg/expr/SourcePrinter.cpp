/*
 * Turns an Expression tree into C-like source text. Print builds a SourcePrinter, whose Run pops
 * Pieces off an explicit stack. Expand writes whatever text comes first straight into the output
 * and pushes the rest as pieces, so everything one expansion pushes is written before anything
 * pushed earlier. Operands travel as Child pieces, where NeedsParentheses and Precedence decide on
 * brackets. A number style rides along each piece so bitwise operands print in mask style, and the
 * flags select the character, bool and initializer-type forms.
 */
#include <cinttypes>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "cfg/expr/Expression.h"
#include "cfg/expr/ExpressionPrinter.h"
#include "cfg/symbol/Symbol.h"
#include "cfg/type/Type.h"
#include "utility/Assert.h"

namespace Qor::IR {

namespace {

bool IsAddOrSubtract(Operator op) {
    return op == Operator::Plus || op == Operator::Minus;
}
bool IsShift(Operator op) {
    return op == Operator::LeftShift || op == Operator::RightShift;
}
bool IsMemberAccess(Operator op) {
    return op == Operator::Dot || op == Operator::Arrow;
}
// Children of these are never bracketed, and their list closes with "}" rather than ")".
bool IsInitializer(Operator op) {
    return op == Operator::ArrayInit || op == Operator::StructInit;
}
// Operands of these three print in kNumberStyleMask instead of the default style.
bool IsMaskOperator(Operator op) {
    return op == Operator::BitAnd || op == Operator::BitOr || op == Operator::ExclusiveOr;
}

// Smaller binds tighter.
int Precedence(Operator op) {
    // Leaves and initialisers rank 0, so they stay bare under any ranked parent. The other ranks
    // run from member access (1) to bitwise or (11).
    switch (op) {
        case Operator::Constant:
        case Operator::String:
        case Operator::WideString:
        case Operator::Symbol:
        case Operator::CalleeParameter:
        case Operator::InexpressiblePrimitive:
        case Operator::ArrayInit:
        case Operator::StructInit:
            return 0;
        case Operator::AnnotationPrimitive:
        case Operator::Dot:
        case Operator::Arrow:
        case Operator::Index:
            return 1;
        case Operator::Address:
        case Operator::Dereference:
        case Operator::Negate:
        case Operator::UnaryPlus:
        case Operator::BitNot:
        case Operator::Not:
        case Operator::StaticCast:
        case Operator::ReinterpretCast:
        case Operator::ConstCast:
        case Operator::TypeCast:
        case Operator::ImplicitCast:
        case Operator::DynamicCast:
            return 2;
        case Operator::DotStar:
        case Operator::ArrowStar:
            return 3;
        case Operator::Multiply:
        case Operator::Divide:
        case Operator::Remainder:
            return 4;
        case Operator::Plus:
        case Operator::Minus:
            return 5;
        case Operator::LeftShift:
        case Operator::RightShift:
            return 6;
        case Operator::LessThan:
        case Operator::LessThanOrEquals:
        case Operator::GreaterThan:
        case Operator::GreaterThanOrEquals:
            return 7;
        case Operator::Equals:
        case Operator::NotEquals:
            return 8;
        case Operator::BitAnd:
            return 9;
        case Operator::ExclusiveOr:
            return 10;
        case Operator::BitOr:
            return 11;
        default:
            // Assignments share rank 12. And, Or, Question, Binary, the increments and the
            // remaining leaves fall to 100, which is never below a parent's rank, so those
            // children are always bracketed. For example, a Question under a Question prints as
            // "(x ? y : z)".
            return IsAssignOperator(op) ? 12 : 100;
    }
}

// The null symbol is tested first, so GetDisplayName is never called on a null symbol.
bool IsThisSymbol(const Expression* expr) {
    return expr->GetKind() == Operator::Symbol && expr->GetSymbol() != nullptr &&
           expr->GetSymbol()->GetDisplayName() == "this";
}

// Whether `child`, printed as an operand of `parent`, is put in parentheses.
bool NeedsParentheses(Operator parent, const Expression* child) {
    // A Symbol displayed as "this" stays bare under any parent, before any rank is compared.
    if (IsThisSymbol(child)) {
        return false;
    }
    const Operator op = child->GetKind();
    // Shifts mixed with additions, and shifts inside shifts, are always bracketed. Plus over
    // LeftShift gives "a + (b << c)", and LeftShift over LeftShift gives "(a << b) << c".
    if ((IsAddOrSubtract(parent) && IsShift(op)) || (IsShift(parent) && IsAddOrSubtract(op)) ||
        (IsShift(parent) && IsShift(op))) {
        return true;
    }
    // Chains of member access ("a.b->c") and chains of casts print without brackets. Initialiser
    // elements are bare because the braces and commas already delimit them.
    if ((IsMemberAccess(parent) && IsMemberAccess(op)) ||
        (IsCastOperator(parent) && IsCastOperator(op)) || IsInitializer(parent)) {
        return false;
    }
    // A strictly tighter child stays bare: Multiply (4) under Plus (5) gives "a + b * c". Plus
    // under Multiply gives "(a + b) * c", and equal ranks bracket both sides, as in "(a - b) - c".
    // The one exception is a member access under a cast, which is bracketed to "(int)(p.x)"
    // although 1 < 2.
    if (!(IsCastOperator(parent) && IsMemberAccess(op)) && Precedence(op) < Precedence(parent)) {
        return false;
    }
    return true;
}

std::string PrintConstant(const Expression* e, std::uint32_t flags, std::uint32_t style) {
    RUK_ASSERT(e->GetKind() == Operator::Constant);
    // Integers try a character literal, then a bool literal, then FormatInteger; each literal form
    // is gated by its flag and by the constant's type.
    if (e->HasIntegerValue()) {
        const std::int64_t value = e->GetIntegerValue();
        const Type* type = e->GetType();
        // Only printable values from 32 to 126 become characters, and the two quote characters
        // fall through to FormatInteger. Value 65 on a char type gives 'A', or L'A' when the type
        // is two bytes wide.
        if ((flags & kPrintCharacterLiterals) != 0 && type != nullptr && type->IsChar() &&
            value >= 32 && value <= 126 && value != '"' && value != '\'') {
            std::string text = type->GetSize() == 2 ? "L'" : "'";
            // A backslash needs its escape to stay a character literal.
            text += value == '\\' ? "\\\\" : std::string(1, static_cast<char>(value));
            text += '\'';
            return text;
        }
        // Only 0 and 1 become false and true; a bool constant holding 2 still prints as a number.
        if ((flags & kPrintBoolLiterals) != 0 && type != nullptr && type->IsBool() &&
            (value == 0 || value == 1)) {
            return value == 0 ? "false" : "true";
        }
        return FormatInteger(value, type, flags, style);
    }
    if (e->IsFloatConstant()) {
        char buffer[64];
        // %g keeps six significant digits, so 3.14159265 prints as 3.14159 and 1e20 as 1e+20.
        // snprintf truncates rather than writing past the buffer.
        std::snprintf(buffer, sizeof buffer, "%g", e->GetFloatValue());
        return buffer;
    }
    // Reached by a constant that holds neither an integer nor a float value.
    return "{constant}";
}

// Supplies the name written before the bracketed operand, e.g. OldValue over x prints "_Old_(x)".
// None and any value outside the enum print as PRIMOP_UNKNOWN.
const char* PrimitiveName(PrimitiveKind kind) {
    switch (kind) {
        case PrimitiveKind::StringLength:
            return "_String_length_";
        case PrimitiveKind::OldValue:
            return "_Old_";
        case PrimitiveKind::PostState:
            return "post";
        default:
            return "PRIMOP_UNKNOWN";
    }
}

// Only the four template-style casts have a prefix, and Expand calls this only for those. TypeCast
// and ImplicitCast print in the "(T)x" form instead.
const char* CastPrefix(Operator op) {
    switch (op) {
        case Operator::StaticCast:
            return "static_cast<";
        case Operator::ReinterpretCast:
            return "reinterpret_cast<";
        case Operator::ConstCast:
            return "const_cast<";
        case Operator::DynamicCast:
            return "dynamic_cast<";
        default:
            return nullptr;
    }
}

// The printer runs as a machine over a stack of pending pieces instead of
// recursing, so that trees of any depth print in linear time and constant
// native stack.
class SourcePrinter {
public:
    // Each printer serves a single Run, because Run moves its output buffer out.
    explicit SourcePrinter(std::uint32_t flags) : flags_(flags) {}

    // Seeds the stack with the root in default style and loops until no piece is pending; a null
    // root prints "{NULL}".
    std::string Run(const Expression* root) {
        Push(Piece::Expr(root, kNumberStyleDefault));
        while (!stack_.empty()) {
            // Copied before popping, because popping destroys the element and the handlers then
            // push more pieces.
            const Piece piece = stack_.back();
            stack_.pop_back();
            switch (piece.kind) {
                case Piece::Kind::Text:
                    out_ += static_cast<const char*>(piece.ptr);
                    break;
                case Piece::Kind::Spaced:
                    out_ += ' ';
                    out_ += static_cast<const char*>(piece.ptr);
                    out_ += ' ';
                    break;
                case Piece::Kind::Expr:
                    Expand(static_cast<const Expression*>(piece.ptr), piece.style);
                    break;
                case Piece::Kind::Child:
                    ExpandChild(static_cast<const Expression*>(piece.ptr), piece.index,
                                piece.style);
                    break;
                case Piece::Kind::FieldName:
                    out_ += PrintFieldName(static_cast<const Symbol*>(piece.ptr));
                    break;
                case Piece::Kind::TypeName:
                    out_ += PrintTypeName(static_cast<const Type*>(piece.ptr));
                    break;
            }
        }
        return std::move(out_);
    }

private:
    // One pending piece of output: 24 bytes, so deep trees stay cheap.
    struct Piece {
        // Kind tells Run how to read ptr. Style is the number style for Expr and Child pieces, and
        // index is the child number for Child pieces.
        enum class Kind : std::uint8_t { Text, Spaced, Expr, Child, FieldName, TypeName };
        Kind kind = Kind::Text;
        std::uint8_t style = 0;
        std::size_t index = 0;
        // Text/Spaced: const char*; Expr: the expression; Child: the parent;
        // FieldName: the field symbol; TypeName: the type.
        const void* ptr = nullptr;

        static Piece Make(Kind kind, const void* ptr, std::uint32_t style = 0,
                          std::size_t index = 0) {
            Piece p;
            p.kind = kind;
            p.ptr = ptr;
            // Style is narrowed to one byte, so only style values below 256 survive the trip
            // through the stack.
            p.style = static_cast<std::uint8_t>(style);
            p.index = index;
            return p;
        }
        static Piece Text(const char* text) { return Make(Kind::Text, text); }
        // " " text " "
        static Piece Spaced(const char* text) { return Make(Kind::Spaced, text); }
        static Piece Expr(const Expression* expr, std::uint32_t style) {
            return Make(Kind::Expr, expr, style);
        }
        // The parenthesised form of child `index` of `parent`.
        static Piece Child(const Expression* parent, std::size_t index, std::uint32_t style) {
            // Keeps the parent rather than the child, so that ExpandChild can pass the parent's
            // operator to NeedsParentheses when the piece is popped.
            return Make(Kind::Child, parent, style, index);
        }
        static Piece Field(const Symbol* field) { return Make(Kind::FieldName, field); }
        // The type an expression converts to: its own, or for a dynamic cast
        // built with a target type (and no result type), that target.
        static Piece TypeOf(const Expression* expr) {
            // A DynamicCast with no result type but a type operand prints that operand between the
            // angle brackets. A null type still goes on to PrintTypeName.
            const Type* type = expr->GetType();
            if (type == nullptr && expr->GetKind() == Operator::DynamicCast) {
                type = expr->GetTypeOperand();
            }
            return Make(Kind::TypeName, type);
        }
    };

    void Push(const Piece& piece) { stack_.push_back(piece); }

    // Schedules the pieces to be written in the order given.
    void Then(std::initializer_list<Piece> pieces) {
        // Pushes from last to first so the first piece ends on top: Then({A, B, C}) pushes C, B,
        // A, and Run writes A, B, C.
        for (auto it = pieces.end(); it != pieces.begin();) {
            stack_.push_back(*--it);
        }
    }

    void ExpandChild(const Expression* parent, std::size_t index, std::uint32_t style) {
        const Expression* child = parent->GetChild(index);
        // A null child skips the bracket test and prints as "{NULL}" through Expand.
        if (child != nullptr && NeedsParentheses(parent->GetKind(), child)) {
            Then({Piece::Text("("), Piece::Expr(child, style), Piece::Text(")")});
        } else {
            Push(Piece::Expr(child, style));
        }
    }

    // Schedules the children separated by ", " and the closing ")" (or "}"
    // for initialisers; the caller has written the opening one). Children are
    // in their parenthesised form when `asOperands`.
    void ThenList(const Expression* e, bool asOperands) {
        const std::size_t count = e->GetChildCount();
        // The closer is pushed first so it comes out last; the children and separators go on top
        // of it, from the last child down.
        Push(Piece::Text(IsInitializer(e->GetKind()) ? "}" : ")"));
        // For three children the stack reads, from the top, c0, ", ", c1, ", ", c2, ")", which
        // gives "c0, c1, c2)". With no children only the closer is pushed, giving e.g. "{}".
        for (std::size_t i = count; i-- > 0;) {
            Push(asOperands ? Piece::Child(e, i, kNumberStyleDefault)
                            : Piece::Expr(e->GetChild(i), kNumberStyleDefault));
            if (i > 0) {
                Push(Piece::Text(", "));
            }
        }
    }

    // Writes any leading text at once and defers operands as pieces, so what is pushed here prints
    // before whatever was already on the stack.
    void Expand(const Expression* e, std::uint32_t style) {
        if (e == nullptr) {
            out_ += "{NULL}";
            return;
        }
        const Operator op = e->GetKind();
        switch (op) {
            case Operator::Constant:
                out_ += PrintConstant(e, flags_, style);
                return;
            case Operator::String:
            case Operator::WideString:
                out_ += PrintStringLiteral(e, flags_);
                return;
            case Operator::Symbol:
                out_ += PrintSymbolName(e->GetSymbol());
                return;
            case Operator::CalleeParameter:
                if (e->GetParameterIndex() == 0) {
                    out_ += "return";
                } else {
                    out_ += "{parameter " + std::to_string(e->GetParameterIndex()) + "}";
                }
                return;
            case Operator::InexpressiblePrimitive:
                out_ += "PRIMOP_INEXPRESSIBLE";
                return;
            case Operator::CurrentException:
                out_ += "current exception";
                return;
            case Operator::Question:
                // All three operands are ranked against Question (100), so "a + b ? c : d" stays
                // bare while a nested Question is bracketed.
                Then({Piece::Child(e, 0, 0), Piece::Spaced("?"), Piece::Child(e, 1, 0),
                      Piece::Spaced(":"), Piece::Child(e, 2, 0)});
                return;
            case Operator::ArrayInit:
            case Operator::StructInit:
                if ((flags_ & kPrintInitializerTypes) != 0) {
                    out_ += "/*";
                    out_ += PrintTypeName(e->GetType());
                    out_ += "*/";
                }
                out_ += "{";
                // Elements are passed in operand form, but an initialiser parent never brackets,
                // so they print bare.
                ThenList(e, true);
                return;
            case Operator::Dot:
            case Operator::Arrow:
                ExpandMemberAccess(e);
                return;
            case Operator::AnnotationPrimitive:
                out_ += PrimitiveName(e->GetPrimitiveKind());
                out_ += "(";
                // The operand is ranked against AnnotationPrimitive (1), so anything but a leaf is
                // bracketed: OldValue over a + b prints "_Old_((a + b))".
                Then({Piece::Child(e, 0, 0), Piece::Text(")")});
                return;
            case Operator::StaticCast:
            case Operator::ReinterpretCast:
            case Operator::ConstCast:
            case Operator::DynamicCast:
                out_ += CastPrefix(op);
                // The operand already sits inside the cast's own parentheses, so it goes in plain
                // Expr form: "static_cast<int>(a + b)".
                Then({Piece::TypeOf(e), Piece::Text(">("), Piece::Expr(e->GetChild(0), 0),
                      Piece::Text(")")});
                return;
            case Operator::TypeCast:
            case Operator::ImplicitCast:
                out_ += "(";
                // Here the operand follows the type bare, so it takes operand form and is
                // bracketed when needed: "(int)(a + b)" but "(int)x".
                Then({Piece::TypeOf(e), Piece::Text(")"), Piece::Child(e, 0, 0)});
                return;
            case Operator::BitNot:
                out_ += "~ ";
                // The operand of ~ prints in mask style, while the other unary operands get style
                // 0.
                Push(Piece::Child(e, 0, kNumberStyleMask));
                return;
            case Operator::Address:
            case Operator::Dereference:
                ExpandAddressOrDereference(e);
                return;
            case Operator::Negate:
            case Operator::UnaryPlus:
            case Operator::Not:
            case Operator::CatchTest:
            case Operator::DynamicTypeId:
            case Operator::Unary:
                ExpandPrefix(e);
                return;
            case Operator::PreIncrement:
            case Operator::PreDecrement:
            case Operator::PostIncrement:
            case Operator::PostDecrement:
                ExpandIncrement(e);
                return;
            case Operator::Index:
                ExpandIndex(e);
                return;
            default:
                break;
        }
        // Covers the assignments and any binary operator not handled above, including DotStar,
        // ArrowStar, And and Or. A row without a token, such as Binary, prints " {unknown op} "
        // between its operands.
        if (IsBinaryOperator(op)) {
            // Both operands of &, | and ^ use mask style; every other binary operand uses the
            // default style.
            const std::uint32_t operandStyle =
                IsMaskOperator(op) ? kNumberStyleMask : kNumberStyleDefault;
            Then({Piece::Child(e, 0, operandStyle), Piece::Spaced(GetToken(op)),
                  Piece::Child(e, 1, operandStyle)});
            return;
        }
        // Nop, Field, Parameter, ReturnValue, UnboundReference, StaticTypeId
        // and anything unknown: the operator's name and its children.
        const char* name = ToString(op);
        // Everything without a dedicated form prints like a call, e.g. "Operator::Field(x)", with
        // its children in plain form.
        out_ += name != nullptr ? name : "{unknown op}";
        out_ += "(";
        ThenList(e, false);
    }

    void ExpandPrefix(const Expression* e) {
        // The token is followed by a space, e.g. "- x" or "! x". CatchTest, DynamicTypeId and
        // Unary have no token and so print "{unknown op} x".
        out_ += GetToken(e->GetKind());
        out_ += " ";
        Push(Piece::Child(e, 0, 0));
    }

    void ExpandMemberAccess(const Expression* e) {
        const Operator op = e->GetKind();
        const Expression* object = e->GetChild(0);
        const Piece field = Piece::Field(e->GetSymbol());
        // A Dot over a Dereference is shown as an arrow: Dot(Dereference(p), f) prints "p->f",
        // with p ranked against the Dereference.
        if (object != nullptr && op == Operator::Dot &&
            object->GetKind() == Operator::Dereference) {
            Then({Piece::Child(object, 0, 0), Piece::Text("->"), field});
            return;
        }
        // Likewise Arrow(Address(Dereference(p)), f) collapses to "p->f". An Arrow over any other
        // Address keeps its full form.
        if (object != nullptr && op == Operator::Arrow && object->GetKind() == Operator::Address) {
            const Expression* inner = object->GetChild(0);
            if (inner != nullptr && inner->GetKind() == Operator::Dereference) {
                Then({Piece::Child(inner, 0, 0), Piece::Text("->"), field});
                return;
            }
        }
        // The general case writes the object, then "." or "->", then the field name.
        Then({Piece::Child(e, 0, 0), Piece::Text(GetToken(op)), field});
    }

    void ExpandAddressOrDereference(const Expression* e) {
        const Operator op = e->GetKind();
        const Expression* operand = e->GetChild(0);
        if (operand != nullptr) {
            const Operator inner = operand->GetKind();
            // An Address over a Dereference, or a Dereference over an Address, cancels out: the
            // innermost operand prints alone, in plain form without brackets.
            if ((op == Operator::Address && inner == Operator::Dereference) ||
                (op == Operator::Dereference && inner == Operator::Address)) {
                Push(Piece::Expr(operand->GetChild(0), 0));
                return;
            }
            // When the operand already has reference type, the & or * is not shown and the operand
            // prints as itself.
            if (operand->GetType() != nullptr && operand->GetType()->IsReference()) {
                Push(Piece::Expr(operand, 0));
                return;
            }
        }
        // Otherwise the prefix form is used, such as "* p" or "& x".
        ExpandPrefix(e);
    }

    void ExpandIncrement(const Expression* e) {
        switch (e->GetKind()) {
            case Operator::PreIncrement:
                out_ += "++ ";
                Push(Piece::Child(e, 0, 0));
                return;
            case Operator::PreDecrement:
                out_ += "-- ";
                Push(Piece::Child(e, 0, 0));
                return;
            case Operator::PostIncrement:
                // Postfix forms put the operand first and the operator after a space, e.g. "i ++".
                Then({Piece::Child(e, 0, 0), Piece::Text(" ++")});
                return;
            case Operator::PostDecrement:
                Then({Piece::Child(e, 0, 0), Piece::Text(" --")});
                return;
            default:
                // Expand routes only the four increment operators here, so this text is written
                // only for another operator passed in directly.
                out_ += "{??}";
                return;
        }
    }

    void ExpandIndex(const Expression* e) {
        const Expression* base = e->GetChild(0);
        Piece basePiece = Piece::Child(e, 0, 0);
        // An Index over the address of an array-typed expression prints the array itself as the
        // base: Index(Address(a), i) gives "a[i]" when a has array type.
        if (base != nullptr && base->GetKind() == Operator::Address) {
            const Expression* array = base->GetChild(0);
            if (array != nullptr && array->GetType() != nullptr && array->GetType()->IsArray()) {
                basePiece = Piece::Child(base, 0, 0);
            }
        }
        // The subscript goes in plain form, since the brackets already delimit it.
        Then({basePiece, Piece::Text("["), Piece::Expr(e->GetChild(1), 0), Piece::Text("]")});
    }

    const std::uint32_t flags_;
    // Grows to the largest number of pending pieces; its size, not the native call stack, bounds
    // how deep a tree can be.
    std::vector<Piece> stack_;
    std::string out_;
};

}  // namespace

std::string Print(const Expression* expr, std::uint32_t flags) {
    // kPrintDefault is turned into 0 before any flag is tested, so every optional form is off for
    // it.
    if (flags == kPrintDefault) {
        flags = 0;  // the process-wide default set
    }
    // Each call uses a new printer, so its stack and buffer start empty.
    return SourcePrinter(flags).Run(expr);
}

}  // namespace Qor::IR
