/*
 * Converts between UTF-8 and UTF-16 code unit by code unit, turning every malformed sequence into
 * U+FFFD instead of failing. Decoding reads one lead byte, checks its continuation bytes and the
 * resulting code point, then hands it to the UTF-16 appender. Encoding first narrows the leading
 * ASCII run in bulk and then decodes surrogate pairs for the UTF-8 appender.
 */
#include "utility/WideString.h"

#include <bit>
#include <cstdint>
#include <cstring>

namespace Qor::Utility {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Example: U+1F600 less 0x10000 is 0xF600, giving the pair D83D (0xF600 >> 10 = 0x3D) and DE00
// (low ten bits 0x200).
void AppendUtf16(WideString& out, char32_t cp) {
    if (cp < 0x10000) {
        out.push_back(static_cast<char16_t>(cp));
    } else {
        cp -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    }
}

// Picks one to four bytes by the code point's range; the callers pass only values up to 0x10FFFF.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

}  // namespace

WideString Utf8ToUtf16(std::string_view text) {
    WideString out;
    // Enough for the whole result: each input byte yields at most one UTF-16 unit, and a four-byte
    // sequence yields two.
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        auto b0 = static_cast<std::uint8_t>(text[i]);
        if (b0 < 0x80) {
            out.push_back(b0);
            ++i;
            continue;
        }
        int extra = 0;
        char32_t cp = 0;
        char32_t minimum = 0;
        // The lead byte gives the count of continuation bytes, its payload bits and the smallest
        // code point that length may encode; continuation and 0xF8-0xFF bytes fall to the else.
        if ((b0 & 0xE0) == 0xC0) {
            extra = 1, cp = b0 & 0x1F, minimum = 0x80;
        } else if ((b0 & 0xF0) == 0xE0) {
            extra = 2, cp = b0 & 0x0F, minimum = 0x800;
        } else if ((b0 & 0xF8) == 0xF0) {
            extra = 3, cp = b0 & 0x07, minimum = 0x10000;
        } else {
            AppendUtf16(out, kReplacement);
            ++i;
            continue;
        }
        // The sequence's last byte would be at i + extra, past the end.
        if (i + extra >= text.size()) {
            AppendUtf16(out, kReplacement);
            ++i;
            continue;
        }
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            auto b = static_cast<std::uint8_t>(text[i + k]);
            if ((b & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (b & 0x3F);
        }
        // Rejects overlong forms, values above U+10FFFF (leads 0xF5-0xF7) and surrogate code
        // points.
        if (!ok || cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            AppendUtf16(out, kReplacement);
            // Only the lead byte is consumed, so the bytes after it are examined again as possible
            // lead bytes.
            ++i;
            continue;
        }
        AppendUtf16(out, cp);
        i += extra + 1;
    }
    return out;
}

std::string Utf16ToUtf8(WideStringView text) {
    // Most text (every checker message) is ASCII: its leading ASCII run is
    // narrowed four units at a time, the rest encoded unit by unit.
    std::string out(text.size(), '\0');
    std::size_t ascii = 0;
    constexpr std::uint64_t kHighBits = 0xFF80FF80FF80FF80ULL;
    constexpr bool kLittleEndian = std::endian::native == std::endian::little;
    // Example: "ABCD" loads as 0x0044004300420041, packs to 0x44434241 and stores as the bytes 41
    // 42 43 44; kHighBits catches any unit of 0x80 or above.
    while (kLittleEndian && ascii + 4 <= text.size()) {
        std::uint64_t units = 0;
        std::memcpy(&units, text.data() + ascii, sizeof units);
        if ((units & kHighBits) != 0) {
            break;
        }
        // Four 16-bit units below 0x80 to four bytes, in memory order.
        std::uint64_t packed = (units | (units >> 8)) & 0x0000FFFF0000FFFFULL;
        packed = (packed | (packed >> 16)) & 0xFFFFFFFFULL;
        const auto bytes = static_cast<std::uint32_t>(packed);
        std::memcpy(out.data() + ascii, &bytes, sizeof bytes);
        ascii += 4;
    }
    // Finishes the ASCII run unit by unit: fewer than four units left, the block that broke the
    // loop, or a big-endian host.
    while (ascii < text.size() && text[ascii] < 0x80) {
        out[ascii] = static_cast<char>(text[ascii]);
        ++ascii;
    }
    out.resize(ascii);
    if (ascii == text.size()) {
        return out;
    }
    out.reserve(text.size() + text.size() / 2);
    for (std::size_t i = ascii; i < text.size(); ++i) {
        char32_t u = text[i];
        // A high surrogate counts only when a low surrogate follows; otherwise it alone becomes
        // U+FFFD.
        if (u >= 0xD800 && u <= 0xDBFF) {
            if (i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
                // Example: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
                char32_t cp = 0x10000 + ((u - 0xD800) << 10) + (text[i + 1] - 0xDC00);
                AppendUtf8(out, cp);
                ++i;
            } else {
                AppendUtf8(out, kReplacement);
            }
        } else if (u >= 0xDC00 && u <= 0xDFFF) {
            AppendUtf8(out, kReplacement);
        } else {
            AppendUtf8(out, u);
        }
    }
    return out;
}

}  // namespace Qor::Utility
