#pragma once

#include <cstdint>
#include <string>

namespace Qor::IR {

class CfgNode;
class Expression;
class Symbol;
class Type;

// Flags of the source printer; passed unchanged to every nested call.
enum PrintFlags : std::uint32_t {
    // At the public entries: the process-wide default set, which is empty.
    kPrintDefault = 1,
    // Integer constants of 10 and above get a hexadecimal form beside the decimal one.
    kPrintHexadecimal = 2,
    // Integer constants of character type in 32-126 print as character literals.
    kPrintCharacterLiterals = 4,
    // Integer constants of bool type with value 0 or 1 print as false / true.
    kPrintBoolLiterals = 8,
    // ArrayInit / StructInit are preceded by their type in a comment.
    kPrintInitializerTypes = 16,
    // String literals are printed whole (otherwise cut after 21 characters).
    kPrintWholeStrings = 32,
};

// Number styles of the integer formatter: 1 prefers the hexadecimal form.
constexpr std::uint32_t kNumberStyleDefault = 0;
constexpr std::uint32_t kNumberStyleMask = 1;

// The C++-like source form of an expression ("{NULL}" for null). Never fails
// on a well-formed tree; any depth is fine (no recursion). A child index
// beyond an expression's children stops the process.
std::string Print(const Expression* expr, std::uint32_t flags = kPrintDefault);

// The source form of a graph node: the expression of a Branch / Switch ("?"
// when absent), the call of a Call, the declaration of a Declaration, the
// expression of an Expression / Return / Throw; empty for anything else.
std::string PrintNode(const CfgNode* node, std::uint32_t flags = kPrintDefault);

// The source form of a Call node: target, then "(" arguments ")", with
// "/*this*/" and "/*return*/" before the object and hidden return arguments.
std::string PrintCall(const CfgNode* call, std::uint32_t flags = kPrintDefault);

// An integer constant: decimal, with flag 2 also the hexadecimal form in a
// comment (first when shorter, a power of two, or `style` is 1). A type, when
// given, must survive SkipModifiers() (internal error otherwise).
std::string FormatInteger(std::int64_t value, const Type* type, std::uint32_t flags,
                          std::uint32_t style);

// A String or WideString literal, quoted and escaped; cut after 21 characters
// with "..." unless flag 32 is set.
std::string PrintStringLiteral(const Expression* expr, std::uint32_t flags);

// The name a symbol shows in source form; "{NULLSYMBOL}" for null.
std::string PrintSymbolName(const Symbol* symbol);

// A field's short name (everything up to the last ':' removed); "{NULLFIELD}" for null.
std::string PrintFieldName(const Symbol* field);

// The type of a cast or initialiser as written in source.
std::string PrintTypeName(const Type* type);

}  // namespace Qor::IR
