/*
 * Opens the file before the base reader is built by routing the constructor through Open and a
 * private constructor that takes its result. This way the file's remaining size reaches the base,
 * and counts are checked against it.
 */
#include "cfg/persist/FileBinaryReader.h"

#include "cfg/persist/FileStream.h"

namespace Qor::Utility {

FileBinaryReader::Opened FileBinaryReader::Open(const std::string& path) {
    FileStream* stream = FileStream::OpenForReading(path);
    std::uint64_t size = kUnknownSize;
    if (!stream->GetRemainingSize(size)) {
        size = kUnknownSize;
    }
    return {stream, size};
}

FileBinaryReader::FileBinaryReader(const std::string& path) : FileBinaryReader(Open(path)) {}

FileBinaryReader::FileBinaryReader(Opened opened) : BinaryReader(opened.stream, opened.size) {
    // The base took its own reference, so dropping the factory's leaves the reader as sole owner.
    opened.stream->Release();  // the reader holds its own reference
}

}  // namespace Qor::Utility
