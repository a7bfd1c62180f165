#pragma once

// Small builders for hand-written stored data in the storage tests.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace Qor::IO::Testing {

using Bytes = std::vector<std::uint8_t>;

// The bytes given as ints (each 0 to 255).
inline Bytes B(std::initializer_list<int> bytes) {
    Bytes out;
    for (int b : bytes) {
        out.push_back(static_cast<std::uint8_t>(b));
    }
    return out;
}

// A tag word as it is stored: its characters, no terminator.
inline Bytes Tag(std::string_view word) {
    return Bytes(word.begin(), word.end());
}

// The parts one after another.
inline Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) {
        out.insert(out.end(), p.begin(), p.end());
    }
    return out;
}

// The bytes as hex pairs separated by blanks (readable failure messages).
inline std::string Hex(const Bytes& bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    for (std::uint8_t b : bytes) {
        if (!text.empty()) {
            text.push_back(' ');
        }
        text.push_back(kDigits[b >> 4]);
        text.push_back(kDigits[b & 15]);
    }
    return text;
}

}  // namespace Qor::IO::Testing
