/*
 * Finds resources by walking the ELF note segments of a library already loaded in the process.
 * FindResource turns the dlopen handle into the object's load address and name, and
 * dl_iterate_phdr picks the object matching both. SearchNotes then scans each PT_NOTE segment for
 * the first note carrying the wanted type, id and language. The result is a span into the
 * library's mapped memory.
 */
#include "host/Resources.h"

#include <dlfcn.h>
#include <elf.h>
#include <link.h>

#include <cstring>
#include <string>

#include "qorx/ResourceFormat.h"

namespace Qor::Host {
namespace {

using Qorx::ResourceFormat::kNoteName;
using Qorx::ResourceFormat::kNoteType;

struct Query {
    std::uintptr_t base = 0;
    std::string_view objectName;
    std::string_view type;
    std::uint32_t id = 0;
    std::uint32_t language = 0;
    std::optional<std::span<const std::byte>> found;
};

// Reads a 32-bit word in host byte order from a position that need not be aligned.
std::uint32_t ReadWord(const std::byte* p) {
    std::uint32_t value;
    std::memcpy(&value, p, sizeof value);
    return value;
}

// Rounds up to a multiple of alignment; for example Padded(6, 4) is 8.
constexpr std::size_t Padded(std::size_t size, std::size_t alignment) {
    return (size + alignment - 1) / alignment * alignment;
}

// Walks the notes of one PT_NOTE segment; every length is checked against the
// segment, so a damaged segment ends the walk instead of reading past it.
void SearchNotes(std::span<const std::byte> segment, std::size_t alignment, Query& query) {
    std::size_t offset = 0;
    while (!query.found && segment.size() - offset >= 12) {
        const std::byte* header = segment.data() + offset;
        const std::size_t nameSize = ReadWord(header);
        const std::size_t descriptorSize = ReadWord(header + 4);
        const std::uint32_t noteType = ReadWord(header + 8);
        const std::size_t left = segment.size() - offset - 12;
        // Each test is ordered so the subtraction on its right cannot wrap. The padded name must
        // fit in what follows the 12-byte header before the descriptor is tested against the rest.
        if (Padded(nameSize, alignment) > left ||
            descriptorSize > left - Padded(nameSize, alignment)) {
            return;
        }
        const std::byte* name = header + 12;
        const std::byte* descriptor = name + Padded(nameSize, alignment);
        // Only notes of our type whose name is exactly kNoteName followed by its terminating zero
        // byte count.
        const bool ours = noteType == kNoteType && nameSize == kNoteName.size() + 1 &&
                          std::memcmp(name, kNoteName.data(), kNoteName.size()) == 0 &&
                          name[kNoteName.size()] == std::byte{0};
        // Our descriptor holds four words (language, id, type length, data length), then the type
        // text padded to 4 bytes, then the data. With a 6-byte type the data starts at descriptor
        // + 24.
        if (ours && descriptorSize >= 16) {
            const std::uint32_t language = ReadWord(descriptor);
            const std::uint32_t id = ReadWord(descriptor + 4);
            const std::size_t typeSize = ReadWord(descriptor + 8);
            const std::size_t dataSize = ReadWord(descriptor + 12);
            const std::size_t room = descriptorSize - 16;
            if (Padded(typeSize, 4) <= room && dataSize <= room - Padded(typeSize, 4) &&
                language == query.language && id == query.id &&
                std::string_view(reinterpret_cast<const char*>(descriptor + 16), typeSize) ==
                    query.type) {
                query.found =
                    std::span<const std::byte>(descriptor + 16 + Padded(typeSize, 4), dataSize);
                return;
            }
        }
        // Notes that do not match, including ours with another key, are stepped over. A step
        // reaching beyond the segment ends the walk.
        const std::size_t step =
            12 + Padded(nameSize, alignment) + Padded(descriptorSize, alignment);
        if (step > segment.size() - offset) {
            return;
        }
        offset += step;
    }
}

int VisitObject(dl_phdr_info* info, std::size_t, void* data) {
    Query& query = *static_cast<Query*>(data);
    const std::string_view name = info->dlpi_name != nullptr ? info->dlpi_name : "";
    // Returning 0 lets dl_iterate_phdr go on to the next object. The object is picked by both load
    // address and name.
    if (info->dlpi_addr != query.base || name != query.objectName) {
        return 0;
    }
    for (ElfW(Half) i = 0; i < info->dlpi_phnum && !query.found; ++i) {
        const ElfW(Phdr)& header = info->dlpi_phdr[i];
        if (header.p_type != PT_NOTE) {
            continue;
        }
        const auto* start = reinterpret_cast<const std::byte*>(info->dlpi_addr + header.p_vaddr);
        // Note entries are read as 8-aligned only in segments aligned to 8; any other alignment is
        // read as 4.
        const std::size_t alignment = header.p_align == 8 ? 8 : 4;
        SearchNotes(std::span<const std::byte>(start, header.p_memsz), alignment, query);
    }
    // Stops the iteration once the matching object is seen, whether or not a resource was found.
    return 1;
}

}  // namespace

std::optional<std::span<const std::byte>> FindResource(void* libraryHandle, std::string_view type,
                                                       std::uint32_t id, std::uint32_t language) {
    if (libraryHandle == nullptr) {
        return std::nullopt;
    }
    link_map* map = nullptr;
    if (dlinfo(libraryHandle, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr) {
        return std::nullopt;
    }
    Query query;
    query.base = map->l_addr;
    query.objectName = map->l_name != nullptr ? map->l_name : "";
    query.type = type;
    query.id = id;
    query.language = language;
    dl_iterate_phdr(VisitObject, &query);
    return query.found;
}

std::optional<Utility::WideString> LoadResourceString(void* libraryHandle, std::uint32_t id,
                                                      std::uint32_t language) {
    auto bytes = FindResource(libraryHandle, Qorx::ResourceFormat::kStringType, id, language);
    if (!bytes) {
        return std::nullopt;
    }
    return Utility::Utf8ToUtf16(
        std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
}

}  // namespace Qor::Host
