#pragma once

#include <cstdint>
#include <string_view>

// How a plug-in carries resources (its defect catalogue, its string table) in
// its library file, for the host to read from the loaded library.
//
// Each resource is one ELF note in an allocated note section, so that it lies
// in a PT_NOTE segment of the loaded object and needs no symbol. Note layout
// (32-bit little-endian words; name and descriptor each padded to 4 bytes):
//   name size (8), descriptor size, note type (QORX_RESOURCE_NOTE_TYPE),
//   name "Sentrel\0",
//   descriptor: language, id, type-name size, data size,
//               type name (padded to 4), data.
// A resource is found by its type name, id and language.

#define QORX_RESOURCE_NOTE_NAME "Sentrel"
#define QORX_RESOURCE_NOTE_TYPE 0x53455253

namespace Qor::Qorx::ResourceFormat {

inline constexpr std::string_view kNoteName = QORX_RESOURCE_NOTE_NAME;
inline constexpr std::uint32_t kNoteType = QORX_RESOURCE_NOTE_TYPE;

inline constexpr std::uint32_t kLanguageEnglishUnitedStates = 1033;

// The defect catalogue: one XML document (UTF-8), id 1.
inline constexpr std::string_view kDefectDefsType = "DEFECTDEFS";
inline constexpr std::uint32_t kDefectDefsId = 1;

// The string table: one resource per string id, UTF-8 text without terminator.
inline constexpr std::string_view kStringType = "STRING";
inline constexpr std::uint32_t kProductStringId = 100;

}  // namespace Qor::Qorx::ResourceFormat
