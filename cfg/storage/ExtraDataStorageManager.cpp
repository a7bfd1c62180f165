/*
 * Gathers the extra-data entries of every registered source into one section and reads them back
 * for lookup by group and id. On write, each source fills a GroupWriter, which checks that ids
 * ascend and buffers the entries; only groups that have entries are written, each with its count.
 * On read, all entry bytes are copied into one shared buffer, and each entry keeps its offset and
 * size there. Find later slices that buffer, using a per-group hint so that ascending lookups skip
 * the binary search.
 */
#include "cfg/storage/ExtraDataStorageManager.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "cfg/persist/BinaryReader.h"
#include "cfg/persist/BinaryWriter.h"
#include "cfg/persist/MemoryBinaryWriter.h"
#include "utility/Assert.h"
#include "utility/IOException.h"

namespace Qor::IO {

namespace {

[[noreturn]] void BadData() {
    throw Utility::IOException("Bad data");
}

// Collects one group's entries in memory: its count precedes them.
class GroupWriter final : public ExtraDataSink {
public:
    void Add(std::uint64_t id, std::span<const std::uint8_t> bytes) override {
        // Ids must strictly ascend within a group; the first id may be any value. Each entry is
        // written as its id, its length and its bytes, which ReadSection reads back as an id
        // followed by text.
        RUK_ASSERT(count_ == 0 || id > last_);
        last_ = id;
        ++count_;
        entries_.WriteVarint(id);
        entries_.WriteVarint(bytes.size());
        entries_.WriteBytes(bytes.data(), bytes.size());
    }
    std::uint64_t GetCount() const { return count_; }
    const Utility::MemoryBinaryWriter& GetEntries() const { return entries_; }

private:
    Utility::MemoryBinaryWriter entries_;
    std::uint64_t count_ = 0;
    std::uint64_t last_ = 0;
};

}  // namespace

void C_ExtraDataStorageManager::AddSource(ExtraDataSource* source) {
    // Two sources with the same group name fail the assertion, since Find could not tell their
    // entries apart.
    RUK_ASSERT(source);
    for (const ExtraDataSource* other : sources_) {
        RUK_ASSERT(other->GetExtraDataGroup() != source->GetExtraDataGroup());
    }
    sources_.push_back(source);
}

std::optional<std::span<const std::uint8_t>> C_ExtraDataStorageManager::Find(
    std::string_view group, std::uint64_t id) const {
    for (const Group& g : groups_) {
        if (g.name != group) {
            continue;
        }
        // Records are read in id order: where the last search ended is
        // checked first, and a binary search runs only when it is wrong.
        const std::vector<Entry>& entries = g.entries;
        std::size_t at = g.hint;
        // The hint holds when `at` is the lower bound of `id`. For entries 2, 5, 9 with hint 1 and
        // id 5, both 5 >= 5 and 2 < 5 hold, so index 1 is used without a search.
        const bool hintHolds = at <= entries.size() &&
                               (at == entries.size() || entries[at].id >= id) &&
                               (at == 0 || entries[at - 1].id < id);
        if (!hintHolds) {
            at = static_cast<std::size_t>(
                std::lower_bound(entries.begin(), entries.end(), id,
                                 [](const Entry& e, std::uint64_t key) { return e.id < key; }) -
                entries.begin());
        }
        // The hint is set even on a miss, so the next ascending lookup starts at the lower bound.
        // On a hit it moves past the entry found.
        g.hint = at;
        if (at < entries.size() && entries[at].id == id) {
            g.hint = at + 1;
            return std::span<const std::uint8_t>(bytes_).subspan(entries[at].offset,
                                                                 entries[at].size);
        }
        return std::nullopt;
    }
    return std::nullopt;
}

void C_ExtraDataStorageManager::WriteSection(Utility::BinaryWriter& writer) {
    std::vector<std::pair<std::string_view, std::unique_ptr<GroupWriter>>> groups;
    for (ExtraDataSource* source : sources_) {
        auto group = std::make_unique<GroupWriter>();
        source->WriteExtraData(*group);
        // A source that adds no entries writes no group at all.
        if (group->GetCount() != 0) {
            groups.emplace_back(source->GetExtraDataGroup(), std::move(group));
        }
    }
    writer.WriteTag(kName);
    writer.WriteVarint(groups.size());
    for (const auto& [name, group] : groups) {
        writer.WriteText(name);
        writer.WriteVarint(group->GetCount());
        writer.WriteBytes(group->GetEntries().GetData(), group->GetEntries().GetSize());
    }
}

void C_ExtraDataStorageManager::ReadSection(Utility::BinaryReader& reader) {
    reader.ExpectTag(kName);
    std::string text;
    std::uint64_t groupCount = reader.ReadVarint();
    reader.CheckCount(groupCount, 2);  // a name and a count at least
    for (std::uint64_t g = 0; g < groupCount; ++g) {
        Group group;
        group.name = reader.ReadText();
        // A group name already read is Bad data.
        for (const Group& other : groups_) {
            if (other.name == group.name) {
                BadData();
            }
        }
        std::uint64_t entries = reader.ReadVarint();
        reader.CheckCount(entries, 2);  // an id and a length at least
        for (std::uint64_t e = 0; e < entries; ++e) {
            Entry entry;
            entry.id = reader.ReadVarint();
            // Ids must strictly ascend, as Find's binary search and hint assume.
            if (!group.entries.empty() && entry.id <= group.entries.back().id) {
                BadData();
            }
            // The bytes are read into a reused string and appended to bytes_. Entries refer to
            // them by offset, so bytes_ can reallocate without invalidating any entry.
            reader.ReadText(text);
            entry.offset = bytes_.size();
            entry.size = text.size();
            bytes_.insert(bytes_.end(), text.begin(), text.end());
            group.entries.push_back(entry);
        }
        groups_.push_back(std::move(group));
    }
}

}  // namespace Qor::IO
