#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "utility/ReferenceCounted.h"

namespace Qor::Utility {
class BinaryReader;
class BinaryWriter;
}  // namespace Qor::Utility

namespace Qor::IO {

// The manager of one kind of stored object in a stored file: it numbers the
// objects it writes, writes them as one section, and turns numbers back into
// objects when reading. References between stored objects are these numbers
// (ids, 1-based; 0 stands for no object).
//
// Writing: BeginWrite on every manager of the file, Request the objects to
// store (each manager requests what they refer to), then RequestDeferred on
// every manager until none reports work (RequestDeferredDependencies does
// this for a directory), WriteSection of every manager in the directory's
// order, EndWrite.
// Reading: BeginRead on every manager, ReadSection of every manager in the
// stored order, CompleteRead of every manager in the same order (applies the
// second parts of objects, which may refer to any section), then EndRead.
//
// Internal inconsistencies raise Utility::RukException; stored data that does
// not decode raises Utility::IOException ("Bad data", "End of file").
class StorageManager : public Utility::ReferenceCounted {
public:
    // The name written as the section's tag ("expression", "cfg", ...).
    virtual std::string_view GetName() const = 0;
    virtual std::uint32_t GetVersion() const = 0;

    virtual void BeginWrite() = 0;
    // Requests what the second parts of the objects requested so far refer to;
    // returns whether there was anything to do.
    virtual bool RequestDeferred() = 0;
    virtual void WriteSection(Utility::BinaryWriter& writer) = 0;
    virtual void EndWrite() = 0;

    virtual void BeginRead() = 0;
    virtual void ReadSection(Utility::BinaryReader& reader) = 0;
    virtual void CompleteRead() = 0;
    virtual void EndRead() = 0;
};

// A storage manager for objects of type T, as other managers see it.
template <typename T>
class ObjectStorageManager : public StorageManager {
public:
    // Numbers `object` (and first what it refers to) for writing; null and
    // objects already numbered are ignored.
    virtual void Request(T* object) = 0;
    // The id of a requested object; 0 for null.
    virtual std::uint64_t IdOf(const T* object) const = 0;
    // The object read with `id`; null for 0.
    virtual T* ObjectOf(std::uint64_t id) const = 0;
    // Number of objects requested for writing / read so far.
    virtual std::size_t GetWriteCount() const = 0;
    virtual std::size_t GetReadCount() const = 0;
};

}  // namespace Qor::IO
