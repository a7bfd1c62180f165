/*
 * Opens the file in the base initializer and drops the factory's reference. The base's reference
 * alone then keeps the file open until the writer is destroyed.
 */
#include "cfg/persist/FileBinaryWriter.h"

#include "cfg/persist/FileStream.h"
#include "utility/IOException.h"

namespace Qor::Utility {

FileBinaryWriter::FileBinaryWriter(const std::string& path, bool append)
    : BinaryWriter(FileStream::OpenForWriting(path, append)) {
    GetStream()->Release();  // the base holds its own reference
}

void FileBinaryWriter::Flush() {
    if (!Succeeded(static_cast<FileStream*>(GetStream())->Flush())) {
        throw IOException("End of file");
    }
}

}  // namespace Qor::Utility
