#pragma once

#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "host/findings/Finding.h"
#include "tools/sentrel/CheckOptions.h"

namespace llvm {
class Regex;
}  // namespace llvm

namespace Qor::Host {
class RuleNames;
}  // namespace Qor::Host

namespace Qor::Sentrel {

// What the configuration files and the command line decide for each unit of a
// run: the command line's --checks, --header-filter and --system-headers win
// over a unit's configuration (CheckOptions::unitConfigs).
class UnitChoices {
public:
    struct Unit {
        const std::set<int>* selected = nullptr;
        std::shared_ptr<llvm::Regex> headerFilter;  // null: no headers
        bool systemHeaders = false;
    };

    // Resolves every unit's rule names. False with a one-line `error` naming
    // the configuration file for a name that means nothing.
    bool Resolve(const CheckOptions& options, const Host::RuleNames& names, std::string& error);

    const Unit& ForUnit(std::size_t index) const { return units_[index]; }
    // Every rule some unit selects.
    const std::set<int>& AllSelected() const { return all_; }

    // Whether a finding prints as an error: its id is in the WarningsAsErrors
    // of the configuration that applies to the finding's file. False with
    // `error` for a WarningsAsErrors name that means nothing.
    bool ResolveErrors(const std::vector<Host::Finding>& findings, const CheckOptions& options,
                       const Host::RuleNames& names, std::vector<bool>& isError,
                       std::string& error);

private:
    std::vector<Unit> units_;
    std::map<std::string, std::set<int>> selections_;  // by rule list
    std::map<std::string, std::shared_ptr<llvm::Regex>> filters_;
    std::set<int> all_;
};

// Applies the Settings of the configuration that holds for the run (before
// the command line's --setting). Messages name the file and line. False when
// a value is malformed.
bool ApplyConfigSettings(const CheckOptions& options, std::ostream& err);

}  // namespace Qor::Sentrel
