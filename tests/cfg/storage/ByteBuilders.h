#pragma once

// Small builders for hand-written stored data in the storage tests.

#include <cstdint>
#include <initializer_list>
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

}  // namespace Qor::IO::Testing
