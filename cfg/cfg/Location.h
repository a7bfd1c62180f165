#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_set>

#include "utility/ReferenceCounted.h"

namespace Qor::IR {

// A source position. Locations are made and kept by a LocationManager; nodes
// refer to them by pointer.
struct Location {
    std::string_view fileName;
    std::uint64_t line = 0;
    std::uint64_t column = 0;
};

// Owns locations and the file names they share. Pointers returned stay valid
// for the manager's life. Interning: the same (file, line, column) gives the
// same Location*.
class LocationManager : public Utility::ReferenceCounted {
public:
    virtual const Location* MakeLocation(std::string_view fileName, std::uint64_t line,
                                         std::uint64_t column) = 0;
    // The shared copy of a file name.
    virtual std::string_view InternFileName(std::string_view fileName) = 0;
    virtual std::size_t GetLocationCount() const = 0;
};

// Makes a location manager (reference count 1, owned by the caller).
LocationManager* CreateLocationManager();

}  // namespace Qor::IR
