#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cfg/storage/StorageManager.h"

namespace Qor::IO {

// Where a storage manager writes what its objects carry beyond their records:
// entries of one group, each the persisted id of the object it completes and
// the entry's bytes.
class ExtraDataSink {
public:
    // Ids of one group must be given in ascending order, each once.
    virtual void Add(std::uint64_t id, std::span<const std::uint8_t> bytes) = 0;

protected:
    ~ExtraDataSink() = default;
};

// A storage manager whose objects carry data beyond their records.
class ExtraDataSource {
public:
    // The group this source writes (and reads back); one group per source.
    virtual std::string_view GetExtraDataGroup() const = 0;
    // Called while the extra data's section is written, after every object of
    // the file has its id and before any object's record is written.
    virtual void WriteExtraData(ExtraDataSink& sink) = 0;

protected:
    ~ExtraDataSource() = default;
};

// Stores what the records of other storage managers do not hold (section
// "extradata"), so those records stay exactly as their formats give them:
// cast kinds and other expression payload, failure postconditions of calls,
// and whatever else a manager adds under a group of its own. A file without
// this section reads with every such value at its default.
//
// Section layout: the name as a tag; the number of groups (varint); per group
// its name (text), its number of entries (varint) and per entry the id of the
// object it completes (varint, strictly ascending within the group) and its
// bytes (text). Groups without entries are not written. The section must come
// before the sections whose objects it completes (the directory's
// dependencies say so), since they read their entries as they read their
// objects.
//
// Errors: ids out of order, a group named twice and data that does not
// decode raise IOException ("Bad data", "End of file"). Groups nobody reads
// are kept and ignored.
class C_ExtraDataStorageManager final : public Utility::C_ReferenceCounted<StorageManager> {
public:
    static constexpr std::string_view kName = "extradata";
    static constexpr std::uint32_t kVersion = 1;

    // A source is not owned; it must outlive every write.
    void AddSource(ExtraDataSource* source);

    // The bytes stored for `id` in `group`, as read; nullopt when there are none.
    // Constant time when the ids asked of a group ascend (as records are read),
    // logarithmic otherwise. One reader at a time.
    std::optional<std::span<const std::uint8_t>> Find(std::string_view group,
                                                      std::uint64_t id) const;

    std::string_view GetName() const override { return kName; }
    std::uint32_t GetVersion() const override { return kVersion; }
    void BeginWrite() override {}
    bool RequestDeferred() override { return false; }
    void WriteSection(Utility::BinaryWriter& writer) override;
    void EndWrite() override {}
    void BeginRead() override {
        groups_.clear();
        bytes_.clear();
    }
    void ReadSection(Utility::BinaryReader& reader) override;
    void CompleteRead() override {}
    void EndRead() override {
        groups_.clear();
        bytes_.clear();
    }

private:
    struct Entry {
        std::uint64_t id;
        std::size_t offset;  // into bytes_
        std::size_t size;
    };
    struct Group {
        std::string name;
        std::vector<Entry> entries;    // ascending ids
        mutable std::size_t hint = 0;  // where the last search of Find ended
    };

    std::vector<ExtraDataSource*> sources_;
    std::vector<Group> groups_;        // as read
    std::vector<std::uint8_t> bytes_;  // every entry's bytes, one after another
};

}  // namespace Qor::IO
