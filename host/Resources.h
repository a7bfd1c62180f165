#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "utility/WideString.h"

namespace Qor::Host {

// Reading the resources a loaded library carries (layout in
// qorx/ResourceFormat.h). `libraryHandle` is a handle from dlopen (for
// instance PluginLibrary::GetHandle()).

// The bytes of the resource of that type, id and language, or nullopt when the
// library has none (or the handle is not a loaded library). The bytes belong to
// the loaded library and stay valid until it is unloaded.
std::optional<std::span<const std::byte>> FindResource(void* libraryHandle, std::string_view type,
                                                       std::uint32_t id, std::uint32_t language);

// The string `id` of the library's string table, or nullopt when there is none.
std::optional<Utility::WideString> LoadResourceString(void* libraryHandle, std::uint32_t id,
                                                      std::uint32_t language);

}  // namespace Qor::Host
