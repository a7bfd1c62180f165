#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cfg/persist/BinaryReader.h"
#include "cfg/persist/BinaryWriter.h"
#include "cfg/persist/MemoryBinaryReader.h"
#include "cfg/persist/MemoryBinaryWriter.h"
#include "cfg/storage/OrdinalIdMap.h"
#include "cfg/storage/StorageManager.h"
#include "utility/Assert.h"
#include "utility/IOException.h"

namespace Qor::IO {

// The standard storage manager for objects of type T. A kind of object
// supplies its dependency walk, its record writer and reader, and, for
// objects with a second part, the fixup writer and reader.
//
// Section layout: the name as a tag; the number of objects (varint); each
// object's record in id order; the fixup block: its byte length (varint) and
// its bytes, which hold the number of fixups (varint) and per fixup the
// object's id and its second part (an empty block when there are no fixups).
//
// While a record is written, the object may refer only to objects of this
// manager written before it, or to itself. Second parts are written after
// all records and applied by CompleteRead, after every section of the file
// has been read, so they may refer to anything.
template <typename T>
class C_StandardStorageManager : public Utility::C_ReferenceCounted<ObjectStorageManager<T>> {
public:
    C_StandardStorageManager(std::string name, std::uint32_t version)
        : name_(std::move(name)), version_(version) {}

    std::string_view GetName() const override { return name_; }
    std::uint32_t GetVersion() const override { return version_; }

    void BeginWrite() override {
        RUK_ASSERT(written_.size() == 0);
        RUK_ASSERT(writeOrder_.size() == 0);
        RUK_ASSERT(fixup_.size() == 0);
        current_ = 0;
        outermost_ = true;
    }

    void BeginRead() override {
        RUK_ASSERT(read_.size() == 0);
        current_ = 0;
    }

    void Request(T* object) override {
        if (object == nullptr) {
            return;
        }
        if (std::uint64_t id = written_.Find(object, OrdinalOf(object)); id != 0) {
            if (id == kInProgress) {
                RUK_FAIL("!\"Cyclic reference between stored objects\"");
            }
            return;
        }
        const bool outermost = outermost_;
        outermost_ = false;
        // Depth-first with an explicit stack: dependency chains may be as long
        // as the input (deep expression trees). The frames share one buffer of
        // dependencies; each frame owns the range from its `begin` to the end.
        // The outermost request reuses the manager's buffers; a request made
        // while one is under way (through another manager) has its own.
        std::vector<T*> nestedDependencies;
        std::vector<Frame> nestedStack;
        std::vector<T*>& dependencies = outermost ? dependencies_ : nestedDependencies;
        std::vector<Frame>& stack = outermost ? stack_ : nestedStack;
        dependencies.clear();
        stack.clear();
        Push(stack, dependencies, object);
        while (!stack.empty()) {
            Frame& top = stack.back();
            if (top.next < dependencies.size()) {
                T* dependency = dependencies[top.next++];
                if (dependency == nullptr) {
                    continue;
                }
                if (std::uint64_t id = written_.Find(dependency, OrdinalOf(dependency)); id != 0) {
                    if (id == kInProgress) {
                        RUK_FAIL("!\"Cyclic reference between stored objects\"");
                    }
                    continue;
                }
                Push(stack, dependencies, dependency);
                continue;
            }
            T* done = top.object;
            const std::uint32_t ordinal = top.ordinal;
            bool needsFixup = top.needsFixup;
            dependencies.resize(top.begin);
            stack.pop_back();
            writeOrder_.push_back(done);
            written_.Update(done, ordinal, writeOrder_.size());
            if (needsFixup) {
                pendingFixup_.push_back(done);
            }
        }
        if (outermost) {
            // The pending fixups go to the fixup list in order. What their
            // second parts refer to is requested later (RequestDeferred), once
            // no request of any manager is under way: a second part may refer
            // back to objects that are still being requested now.
            fixup_.insert(fixup_.end(), pendingFixup_.begin(), pendingFixup_.end());
            deferred_.insert(deferred_.end(), pendingFixup_.begin(), pendingFixup_.end());
            pendingFixup_.clear();
            outermost_ = true;
        }
    }

    bool RequestDeferred() override {
        if (deferred_.empty()) {
            return false;
        }
        // Requests made here may defer further objects: take them in turn.
        for (std::size_t i = 0; i < deferred_.size(); ++i) {
            RequestFixupDependencies(deferred_[i]);
        }
        deferred_.clear();
        return true;
    }

    std::uint64_t IdOf(const T* t) const override {
        if (t == nullptr) {
            return 0;
        }
        std::uint64_t id = written_.Find(t, OrdinalOf(t));
        if (id == 0 || id == kInProgress) {
            RUK_FAIL("t == NULL");
        }
        if (!(current_ == 0 || id <= current_)) {
            RUK_FAIL("current_ == 0 || iter->second <= current_");
        }
        return id;
    }

    T* ObjectOf(std::uint64_t id) const override {
        if (id == 0) {
            return nullptr;
        }
        if (id > read_.size()) {
            RUK_FAIL("id == 0");
        }
        return read_[id - 1];
    }

    std::size_t GetWriteCount() const override { return writeOrder_.size(); }
    std::size_t GetReadCount() const override { return read_.size(); }

    void WriteSection(Utility::BinaryWriter& writer) override {
        writer.WriteTag(name_);
        writer.WriteVarint(writeOrder_.size());
        for (std::size_t i = 0; i < writeOrder_.size(); ++i) {
            current_ = i + 1;
            WriteObject(writer, writeOrder_[i]);
        }
        current_ = 0;
        Utility::MemoryBinaryWriter block;
        if (!fixup_.empty()) {
            block.WriteVarint(fixup_.size());
            for (T* object : fixup_) {
                block.WriteVarint(IdOf(object));
                WriteFixup(block, object);
            }
        }
        writer.WriteVarint(block.GetSize());
        writer.WriteBytes(block.GetData(), block.GetSize());
    }

    void ReadSection(Utility::BinaryReader& reader) override {
        reader.ExpectTag(name_);
        std::uint64_t count = reader.ReadVarint();
        reader.CheckCount(count);
        if (reader.GetRemaining() != Utility::BinaryReader::kUnknownSize) {
            // Every record takes a byte at least, so the count is bounded by the
            // input: room for all at once instead of growing (and copying) in steps.
            read_.reserve(read_.size() + static_cast<std::size_t>(count));
        }
        for (std::uint64_t i = 0; i < count; ++i) {
            current_ = read_.size() + 1;
            T* object = ReadObject(reader);
            if (object == nullptr) {
                throw Utility::IOException("Bad data");
            }
            read_.push_back(object);
        }
        current_ = 0;
        std::uint64_t length = reader.ReadVarint();
        reader.CheckCount(length);
        std::vector<std::uint8_t> block;
        // Grown piece by piece: the length is only trusted as far as bytes arrive.
        constexpr std::size_t kPiece = 64 * 1024;
        while (block.size() < length) {
            std::size_t piece =
                static_cast<std::size_t>(std::min<std::uint64_t>(length - block.size(), kPiece));
            std::size_t at = block.size();
            block.resize(at + piece);
            reader.ReadExact(block.data() + at, piece);
        }
        fixupBlocks_.push_back(std::move(block));
    }

    void CompleteRead() override {
        for (const std::vector<std::uint8_t>& bytes : fixupBlocks_) {
            if (bytes.empty()) {
                continue;
            }
            Utility::MemoryBinaryReader block(bytes.data(), bytes.size());
            std::uint64_t count = block.ReadVarint();
            block.CheckCount(count);
            for (std::uint64_t i = 0; i < count; ++i) {
                T* object = ObjectOf(block.ReadVarint());
                if (object == nullptr) {
                    throw Utility::IOException("Bad data");
                }
                ReadFixup(block, object);
            }
            if (block.GetRemaining() != 0) {
                throw Utility::IOException("Bad data");
            }
        }
        fixupBlocks_.clear();
    }

    void EndWrite() override {
        written_.clear();
        writeOrder_.clear();
        fixup_.clear();
        pendingFixup_.clear();
        deferred_.clear();
        current_ = 0;
        outermost_ = true;
    }

    void EndRead() override {
        read_.clear();
        fixupBlocks_.clear();
        current_ = 0;
    }

protected:
    // Appends to `dependencies` the objects of this kind that the record of
    // `object` refers to (they are numbered and written first), and requests
    // from their managers the objects of other kinds it refers to. Returns
    // whether the object has a second part.
    virtual bool GetDependencies(T* object, std::vector<T*>& dependencies) = 0;
    // Requests what the second part of `object` refers to; called once the
    // object has its id.
    virtual void RequestFixupDependencies(T* /*object*/) {}
    virtual void WriteObject(Utility::BinaryWriter& writer, T* object) = 0;
    virtual void WriteFixup(Utility::BinaryWriter& /*writer*/, T* /*object*/) {}
    // Reads one record and returns its object (never null: raise "Bad data").
    virtual T* ReadObject(Utility::BinaryReader& reader) = 0;
    virtual void ReadFixup(Utility::BinaryReader& /*reader*/, T* /*object*/) {}
    // The object's ordinal in its own manager (see OrdinalIdMap), by which the
    // ids of objects being written are kept; kNoOrdinal (the default) keeps
    // them by address.
    virtual std::uint32_t OrdinalOf(const T* /*object*/) const { return kNoOrdinal; }
    static constexpr std::uint32_t kNoOrdinal = OrdinalIdMap<T>::kNoOrdinal;

    // The id of the record being written or read (0 between records).
    std::uint64_t GetCurrent() const { return current_; }
    // The objects requested for writing; the object with id n is at n - 1.
    const std::vector<T*>& GetWriteOrder() const { return writeOrder_; }

private:
    // An object being requested, whose dependencies are dependencies[begin..).
    struct Frame {
        T* object;
        std::uint32_t ordinal;
        std::size_t begin;
        std::size_t next;
        bool needsFixup;
    };
    // Marks an object in written_ while its dependencies are requested.
    static constexpr std::uint64_t kInProgress = ~std::uint64_t{0};

    void Push(std::vector<Frame>& stack, std::vector<T*>& dependencies, T* object) {
        const std::uint32_t ordinal = OrdinalOf(object);
        written_.Insert(object, ordinal, kInProgress);
        std::size_t begin = dependencies.size();
        bool needsFixup = GetDependencies(object, dependencies);
        stack.push_back(Frame{object, ordinal, begin, begin, needsFixup});
    }

    std::string name_;
    std::uint32_t version_;
    OrdinalIdMap<T> written_;
    std::vector<T*> writeOrder_;
    std::vector<T*> fixup_;
    std::vector<T*> pendingFixup_;
    std::vector<T*> deferred_;  // fixups whose references are not requested yet
    std::vector<T*> read_;
    std::vector<std::vector<std::uint8_t>> fixupBlocks_;
    std::uint64_t current_ = 0;
    bool outermost_ = true;
    // The outermost request's walk, kept for the next.
    std::vector<T*> dependencies_;
    std::vector<Frame> stack_;
};

}  // namespace Qor::IO
