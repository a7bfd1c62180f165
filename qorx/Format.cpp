/*
 * Builds printf-style wide text by walking the UTF-16 format once. Plain characters are copied as
 * they are. Each '%' starts a Spec of flags, width and length modifier, and the conversion letter
 * after it then takes one variadic argument. SignedArgument or UnsignedArgument widen that
 * argument to 64 bits, Digits renders it, and AppendPadded applies the width. Widen hands UTF-8 to
 * the utility converter.
 */
#include "qorx/Format.h"

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <string>

namespace Qor::Qorx {
namespace {

// The length modifier decides which promoted type va_arg reads and how far the value is narrowed
// afterwards.
enum class Length { Default, Char, Short, Long, LongLong, Size };

// Field widths beyond this are taken as this: a format never needs more.
constexpr std::size_t kMaxWidth = 4096;

struct Spec {
    bool leftAlign = false;
    bool zeroPad = false;
    std::size_t width = 0;
    Length length = Length::Default;
};

// With no width, or a body already as wide as the width, nothing is padded. Left alignment wins
// over zero padding. Zero padding goes after a leading minus: body "-42" with width 5 and '0'
// gives "-0042". Text from %s and %c is never zero padded, because `numeric` is false for them.
void AppendPadded(WideString& out, const WideString& body, const Spec& spec, bool numeric) {
    if (body.size() >= spec.width) {
        out += body;
        return;
    }
    std::size_t pad = spec.width - body.size();
    if (spec.leftAlign) {
        out += body;
        out.append(pad, u' ');
    } else if (spec.zeroPad && numeric) {
        std::size_t signLength = !body.empty() && body[0] == u'-' ? 1 : 0;
        out.append(body, 0, signLength);
        out.append(pad, u'0');
        out.append(body, signLength, WideString::npos);
    } else {
        out.append(pad, u' ');
        out += body;
    }
}

// Digits are produced least significant first and then copied out in reverse. The do-while makes 0
// print as "0". A 64-bit value needs at most 20 decimal or 16 hex digits, well within the 64
// slots. Example: 255 in base 16 gives "ff".
WideString Digits(std::uint64_t value, unsigned base, bool upper) {
    const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    char16_t buffer[64] = {};
    std::size_t n = 0;
    do {
        buffer[n++] = static_cast<char16_t>(digits[value % base]);
        value /= base;
    } while (value != 0);
    WideString text;
    while (n > 0) {
        text.push_back(buffer[--n]);
    }
    return text;
}

// char and short arguments arrive promoted to int, so they are read as int and then truncated:
// %hhd of 300 prints 44.
std::int64_t SignedArgument(va_list& args, Length length) {
    switch (length) {
        case Length::Char:
            return static_cast<signed char>(va_arg(args, int));
        case Length::Short:
            return static_cast<short>(va_arg(args, int));
        case Length::Long:
            return va_arg(args, long);
        case Length::LongLong:
            return va_arg(args, long long);
        case Length::Size:
            return static_cast<std::int64_t>(va_arg(args, std::ptrdiff_t));
        case Length::Default:
            break;
    }
    return va_arg(args, int);
}

// Same promotion rule for the unsigned forms: %hhu of 300 prints 44 and %hu of 70000 prints 4464.
std::uint64_t UnsignedArgument(va_list& args, Length length) {
    switch (length) {
        case Length::Char:
            return static_cast<unsigned char>(va_arg(args, unsigned int));
        case Length::Short:
            return static_cast<unsigned short>(va_arg(args, unsigned int));
        case Length::Long:
            return va_arg(args, unsigned long);
        case Length::LongLong:
            return va_arg(args, unsigned long long);
        case Length::Size:
            return va_arg(args, std::size_t);
        case Length::Default:
            break;
    }
    return va_arg(args, unsigned int);
}

// A spec is parsed in a fixed order: flags, then width digits, then length modifier, then
// conversion letter. A null format answers the empty text without touching `args`.
WideString FormatList(const char16_t* format, va_list& args) {
    WideString out;
    if (format == nullptr) {
        return out;
    }
    const char16_t* p = format;
    while (*p != u'\0') {
        if (*p != u'%') {
            out.push_back(*p++);
            continue;
        }
        // `start` keeps the '%' so that an unknown conversion can be copied back verbatim.
        const char16_t* start = p++;
        Spec spec;
        for (;; ++p) {
            if (*p == u'-') {
                spec.leftAlign = true;
            } else if (*p == u'0') {
                spec.zeroPad = true;
            } else {
                break;
            }
        }
        // The cap is applied after each digit, so a long digit run such as "%999999999999d" stays
        // at kMaxWidth instead of overflowing.
        while (*p >= u'0' && *p <= u'9') {
            spec.width = spec.width * 10 + static_cast<std::size_t>(*p - u'0');
            if (spec.width > kMaxWidth) {
                spec.width = kMaxWidth;
            }
            ++p;
        }
        // The two-letter modifiers are tested before the one-letter ones, so "ll" is not read as
        // "l" followed by the conversion letter 'l'.
        if (p[0] == u'h' && p[1] == u'h') {
            spec.length = Length::Char;
            p += 2;
        } else if (p[0] == u'h') {
            spec.length = Length::Short;
            ++p;
        } else if (p[0] == u'l' && p[1] == u'l') {
            spec.length = Length::LongLong;
            p += 2;
        } else if (p[0] == u'l') {
            spec.length = Length::Long;
            ++p;
        } else if (p[0] == u'z') {
            spec.length = Length::Size;
            ++p;
        }
        switch (*p) {
            case u'd':
            case u'i': {
                std::int64_t value = SignedArgument(args, spec.length);
                // The negation is done in unsigned arithmetic, so the most negative value does not
                // overflow: 0 - 2^63 modulo 2^64 is 2^63.
                std::uint64_t magnitude = value < 0 ? 0 - static_cast<std::uint64_t>(value)
                                                    : static_cast<std::uint64_t>(value);
                WideString body = Digits(magnitude, 10, false);
                if (value < 0) {
                    body.insert(body.begin(), u'-');
                }
                AppendPadded(out, body, spec, true);
                break;
            }
            case u'u':
                AppendPadded(out, Digits(UnsignedArgument(args, spec.length), 10, false), spec,
                             true);
                break;
            case u'x':
            case u'X':
                AppendPadded(out, Digits(UnsignedArgument(args, spec.length), 16, *p == u'X'), spec,
                             true);
                break;
            case u'c':
                AppendPadded(out, WideString(1, static_cast<char16_t>(va_arg(args, int))), spec,
                             false);
                break;
            case u's': {
                const char16_t* text = va_arg(args, const char16_t*);
                AppendPadded(out, text != nullptr ? WideString(text) : WideString(u"(null)"), spec,
                             false);
                break;
            }
            case u'%':
                out.push_back(u'%');
                break;
            default:
                // Not a conversion we know: keep the text as written.
                out.append(start, static_cast<std::size_t>(p - start));
                // `continue` skips the ++p below, so the unknown letter is copied as ordinary text
                // on the next pass. A format that ends right after '%' stops at the NUL.
                continue;
        }
        // Steps past the conversion letter just handled.
        ++p;
    }
    return out;
}

}  // namespace

// FormatList takes the list by reference, so the helpers all advance the same argument list in
// order.
WideString Format(const char16_t* format, ...) {
    va_list args;
    va_start(args, format);
    WideString out = FormatList(format, args);
    va_end(args);
    return out;
}

// The span need not be NUL-terminated; only its `size()` bytes are converted.
WideString Widen(std::span<const char> text) {
    return Utility::Utf8ToUtf16(std::string_view(text.data(), text.size()));
}

}  // namespace Qor::Qorx
