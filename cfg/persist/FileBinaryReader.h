#pragma once

#include <string>

#include "cfg/persist/BinaryReader.h"

namespace Qor::Utility {

class FileStream;

// A BinaryReader over a file opened for reading. Raises IOException
// "Cannot open file : <path>" when the file cannot be opened. The size of a
// regular file is known to the reader, so counts are checked against it.
class FileBinaryReader : public BinaryReader {
public:
    explicit FileBinaryReader(const std::string& path);

private:
    struct Opened {
        FileStream* stream;
        std::uint64_t size;
    };
    static Opened Open(const std::string& path);
    explicit FileBinaryReader(Opened opened);
};

}  // namespace Qor::Utility
