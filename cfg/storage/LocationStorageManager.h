#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "cfg/cfg/Location.h"
#include "cfg/storage/StandardStorageManager.h"

namespace Qor::IO {

// Stores the locations of one LocationManager (section "location"). File
// names are shared: a record starts with 0 and the file name (text) the first
// time a name appears in the section, and with the name's 1-based number
// among the names written so far afterwards; then the line and the column
// (varints). Reading makes each location through the manager. A file-name
// number beyond the names read raises IOException "Bad data".
class C_LocationStorageManager final : public C_StandardStorageManager<const IR::Location> {
public:
    static constexpr std::uint32_t kVersion = 1;

    // Takes a reference on the manager.
    explicit C_LocationStorageManager(IR::LocationManager* locationManager);

    void BeginWrite() override;
    void BeginRead() override;
    void EndWrite() override;
    void EndRead() override;

protected:
    ~C_LocationStorageManager() override;

    bool GetDependencies(const IR::Location* location,
                         std::vector<const IR::Location*>& dependencies) override;
    void WriteObject(Utility::BinaryWriter& writer, const IR::Location* location) override;
    const IR::Location* ReadObject(Utility::BinaryReader& reader) override;
    std::uint32_t OrdinalOf(const IR::Location* location) const override {
        return location->ordinal;
    }

private:
    void ForgetFileNumbers();

    IR::LocationManager* locationManager_;
    std::unordered_map<std::string, std::uint64_t> fileNumbers_;  // writing
    std::string_view lastName_;           // writing: the name of the location written last
    std::uint64_t lastNumber_ = 0;        // and its number
    std::vector<std::string> fileNames_;  // reading
};

}  // namespace Qor::IO
