/*
 * Persists source locations, writing each distinct file name once and then referring to it by
 * number. The writer numbers names from 1 in the order they are first seen. It skips the map
 * lookup when a location's name is the same view as the previous one. The reader rebuilds the name
 * list in the same order, so the numbers match only when records are read in the order they were
 * written. Both tables are cleared at the start and end of each write or read.
 */
#include "cfg/storage/LocationStorageManager.h"

#include "utility/Assert.h"
#include "utility/IOException.h"

namespace Qor::IO {

C_LocationStorageManager::C_LocationStorageManager(IR::LocationManager* locationManager)
    : C_StandardStorageManager<const IR::Location>("location", kVersion),
      locationManager_(locationManager) {
    RUK_ASSERT(locationManager_);
    locationManager_->AddRef();
}

C_LocationStorageManager::~C_LocationStorageManager() {
    locationManager_->Release();
}

void C_LocationStorageManager::BeginWrite() {
    C_StandardStorageManager::BeginWrite();
    // Numbers belong to one write, so each new write starts again at 1 and writes every name
    // inline once.
    ForgetFileNumbers();
}

void C_LocationStorageManager::BeginRead() {
    C_StandardStorageManager::BeginRead();
    fileNames_.clear();
}

void C_LocationStorageManager::EndWrite() {
    C_StandardStorageManager::EndWrite();
    ForgetFileNumbers();
}

void C_LocationStorageManager::ForgetFileNumbers() {
    fileNumbers_.clear();
    lastName_ = {};
    lastNumber_ = 0;
}

void C_LocationStorageManager::EndRead() {
    C_StandardStorageManager::EndRead();
    fileNames_.clear();
}

bool C_LocationStorageManager::GetDependencies(const IR::Location*,
                                               std::vector<const IR::Location*>&) {
    return false;
}

void C_LocationStorageManager::WriteObject(Utility::BinaryWriter& writer,
                                           const IR::Location* location) {
    // Locations in a row mostly share their file, and a manager's names are
    // shared copies: the last name is recognised by its address.
    const std::string_view name = location->fileName;
    // The name is compared by address and size, not by content. Another string with equal text
    // misses this check, but try_emplace still finds its existing number. A lastNumber_ of 0 means
    // no name has been seen yet.
    if (lastNumber_ == 0 || name.data() != lastName_.data() || name.size() != lastName_.size()) {
        // A new name gets the next number: the first name gets 1, the second 2.
        auto [it, added] = fileNumbers_.try_emplace(std::string(name), fileNumbers_.size() + 1);
        lastName_ = name;
        lastNumber_ = it->second;
        if (added) {
            // A file number of 0 means the name follows inline; the reader appends it and gives it
            // the next number.
            writer.WriteVarint(0);
            writer.WriteText(name);
            writer.WriteVarint(location->line);
            writer.WriteVarint(location->column);
            return;
        }
    }
    writer.WriteVarint(lastNumber_);
    writer.WriteVarint(location->line);
    writer.WriteVarint(location->column);
}

const IR::Location* C_LocationStorageManager::ReadObject(Utility::BinaryReader& reader) {
    std::uint64_t file = reader.ReadVarint();
    if (file == 0) {
        fileNames_.push_back(reader.ReadText());
        file = fileNames_.size();
    } else if (file > fileNames_.size()) {
        throw Utility::IOException("Bad data");
    }
    const std::string& fileName = fileNames_[file - 1];
    std::uint64_t line = reader.ReadVarint();
    std::uint64_t column = reader.ReadVarint();
    return locationManager_->MakeLocation(fileName, line, column);
}

}  // namespace Qor::IO
