#pragma once

#include <string>

#include "cfg/persist/BinaryWriter.h"

namespace Qor::Utility {

// A BinaryWriter over a file opened for writing ("wb", or "ab" when
// appending). Raises IOException "Cannot open file : <path>" when the file
// cannot be opened. The file is closed with the writer; call Flush to learn
// whether everything reached the file.
class FileBinaryWriter : public BinaryWriter {
public:
    explicit FileBinaryWriter(const std::string& path, bool append = false);

    // Pushes buffered bytes to the file; raises IOException "End of file" on failure.
    void Flush();
};

}  // namespace Qor::Utility
