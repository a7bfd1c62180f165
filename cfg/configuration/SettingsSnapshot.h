#pragma once

#include <memory>
#include <vector>

#include "cfg/configuration/Setting.h"

namespace Qor::Configuration {

// The values and own contexts of every registered setting at the moment of
// construction; Restore puts them back. For tools that run several
// configurations in one process, and for tests. A setting registered after
// the snapshot is left as it is; one destroyed since is skipped.
class SettingsSnapshot {
public:
    SettingsSnapshot();
    void Restore() const;

private:
    struct Saved {
        std::string name;
        const Setting* original;
        std::unique_ptr<Setting> copy;
    };
    std::vector<Saved> saved_;
};

}  // namespace Qor::Configuration
