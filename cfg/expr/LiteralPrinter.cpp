/*
 * Formats the literal parts of printed expressions: integer constants, string literals, and
 * symbol, field and type names. FormatInteger chooses between decimal alone, decimal with a
 * hexadecimal comment, and hexadecimal with a decimal comment, going by the flags, the sign, the
 * type's size and how short each form is. String literals are escaped one code unit at a time and
 * cut after kLiteralCutLength units unless flag 32 is set.
 */
#include <cinttypes>
#include <cstdio>
#include <string>
#include <string_view>

#include "cfg/expr/Expression.h"
#include "cfg/expr/ExpressionPrinter.h"
#include "cfg/symbol/Symbol.h"
#include "cfg/type/Type.h"
#include "cfg/type/TypeManager.h"
#include "utility/Assert.h"

namespace Qor::IR {

namespace {

// Literals print at most this many characters unless flag 32 is set.
constexpr std::size_t kLiteralCutLength = 21;

std::string Decimal(std::int64_t value, bool isUnsigned) {
    char buffer[32] = {};
    // An unsigned type reinterprets the bits, so -1 prints as 18446744073709551615.
    if (isUnsigned) {
        std::snprintf(buffer, sizeof buffer, "%" PRIu64, static_cast<std::uint64_t>(value));
    } else {
        std::snprintf(buffer, sizeof buffer, "%" PRId64, value);
    }
    return buffer;
}

std::string Hexadecimal(std::uint64_t value) {
    char buffer[32];
    // The output has uppercase digits after a 0x prefix; for example, 255 gives 0xFF.
    std::snprintf(buffer, sizeof buffer, "0x%" PRIX64, value);
    return buffer;
}

// Every character other than '0' counts, including the 'x' of a hexadecimal prefix. For example,
// "0x1000" gives 2 and "4096" gives 4.
std::size_t CountNonZeroDigits(std::string_view text) {
    std::size_t count = 0;
    for (char c : text) {
        if (c != '0') {
            ++count;
        }
    }
    return count;
}

std::string WithComment(const std::string& text, const std::string& comment) {
    return text + " /*" + comment + "*/";
}

template <typename Unit>
void AppendLiteralBody(std::string& out, std::basic_string_view<Unit> text, std::uint32_t flags) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (i == kLiteralCutLength && (flags & kPrintWholeStrings) == 0) {
            out += "...";
            break;
        }
        // Narrow bytes are read as 0-255, wide units as 0-65535.
        const auto code = static_cast<std::make_unsigned_t<Unit>>(text[i]);
        if (code == '\\') {
            out += "\\\\";
        } else if (code == '"') {
            out += "\\\"";
        } else if (code < 32 || code > 126) {
            char buffer[16];
            std::snprintf(buffer, sizeof buffer, sizeof(Unit) == 1 ? "\\x%02x" : "\\x%04x",
                          static_cast<unsigned>(code));
            out += buffer;
        } else {
            out += static_cast<char>(code);
        }
    }
}

}  // namespace

std::string FormatInteger(std::int64_t value, const Type* type, std::uint32_t flags,
                          std::uint32_t style) {
    const Type* plain = nullptr;
    if (type != nullptr) {
        plain = type->SkipModifiers();
        RUK_ASSERT(type->SkipModifiers() != NULL);
    }
    const bool isUnsigned = plain != nullptr && plain->IsUnsigned();
    const std::string dec = Decimal(value, isUnsigned);
    if ((flags & kPrintHexadecimal) == 0) {
        return dec;
    }
    // Values 0-9 look the same in both bases, so they print only in decimal.
    if (value >= 0 && value <= 9) {
        return dec;
    }
    if (value < 0 && !isUnsigned) {
        if (value > -128 || plain == nullptr || plain->GetSize() != 4) {
            return dec;
        }
        return WithComment(dec, Hexadecimal(static_cast<std::uint32_t>(value)));
    }
    const auto bits = static_cast<std::uint64_t>(value);
    const std::string hex = Hexadecimal(bits);
    const bool isPowerOfTwo = (bits & (bits - 1)) == 0;
    if (style == kNumberStyleMask || isPowerOfTwo) {
        return WithComment(hex, dec);
    }
    if (bits > 256 && CountNonZeroDigits(hex) < CountNonZeroDigits(dec)) {
        return WithComment(hex, dec);
    }
    return WithComment(dec, hex);
}

std::string PrintStringLiteral(const Expression* expr, std::uint32_t flags) {
    std::string out;
    if (expr->GetKind() == Operator::WideString) {
        out += "L\"";
        AppendLiteralBody(out, expr->GetWideStringValue(), flags);
    } else {
        out += '"';
        AppendLiteralBody(out, expr->GetStringValue(), flags);
    }
    out += '"';
    return out;
}

std::string PrintSymbolName(const Symbol* symbol) {
    if (symbol == nullptr) {
        return "{NULLSYMBOL}";
    }
    return std::string(symbol->GetDisplayName());
}

std::string PrintFieldName(const Symbol* field) {
    if (field == nullptr) {
        return "{NULLFIELD}";
    }
    std::string_view name = field->GetName();
    const std::size_t colon = name.rfind(':');
    // A name ending in ':' is kept whole. For example, "A::b" gives "b".
    if (colon != std::string_view::npos && colon + 1 < name.size()) {
        name.remove_prefix(colon + 1);
    }
    return std::string(name);
}

std::string PrintTypeName(const Type* type) {
    // A declaration built with an empty name can end in spaces, which are trimmed.
    std::string text = ToDeclarationString(type, "");
    while (!text.empty() && text.back() == ' ') {
        text.pop_back();
    }
    return text;
}

}  // namespace Qor::IR
