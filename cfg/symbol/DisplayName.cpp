// Display names: the names people see in messages, derived from the names
// symbols are made with.

#include <string>
#include <string_view>

#include "cfg/symbol/Symbol.h"

namespace Qor::IR {

namespace {

constexpr std::string_view kStaticPrefix = "#static#";
constexpr std::string_view kInitPrefix = "#init#";
constexpr std::string_view kInitOpen = "`static initializer for '";
constexpr std::string_view kInitClose = "''";
constexpr std::string_view kScriptPrefixes[] = {"__TSQL_", "__JS_", "__VBS_"};

// "x@12" and "x@" show as x; anything else not ending in "@digits" stays whole.
std::string_view WithoutNumberSuffix(std::string_view name) {
    std::size_t i = name.size();
    while (i > 0 && name[i - 1] >= '0' && name[i - 1] <= '9') {
        --i;
    }
    if (i > 0 && name[i - 1] == '@') {
        return name.substr(0, i - 1);
    }
    return name;
}

// Text up to (not including) the next '#', or all of it.
std::string_view UpToHash(std::string_view text) {
    return text.substr(0, text.find('#'));
}

}  // namespace

std::string MakeDisplayName(std::string_view name, bool isGlobal) {
    // "#init#" wraps the display name of what follows; counted here and applied
    // at the end so that long chains of prefixes need no recursion.
    std::size_t initializers = 0;
    std::string base;
    for (;;) {
        if (name.empty()) {
            break;
        }
        if (name.starts_with(kStaticPrefix)) {
            name = UpToHash(name.substr(kStaticPrefix.size()));
            continue;
        }
        if (name.starts_with(kInitPrefix)) {
            ++initializers;
            name.remove_prefix(kInitPrefix.size());
            continue;
        }
        bool script = false;
        for (std::string_view prefix : kScriptPrefixes) {
            if (name.starts_with(prefix)) {
                base = name.substr(prefix.size());
                script = true;
                break;
            }
        }
        if (script) {
            break;
        }
        if (!isGlobal && name.front() == '#') {
            base = UpToHash(name.substr(1));
            break;
        }
        if (!isGlobal && name.front() != '?') {
            base = WithoutNumberSuffix(name);
            break;
        }
        if (!UndecorateName(name, base)) {
            base = WithoutNumberSuffix(name);
        }
        break;
    }
    if (initializers == 0) {
        return base;
    }
    std::string out;
    out.reserve(initializers * (kInitOpen.size() + kInitClose.size()) + base.size());
    for (std::size_t i = 0; i < initializers; ++i) {
        out += kInitOpen;
    }
    out += base;
    for (std::size_t i = 0; i < initializers; ++i) {
        out += kInitClose;
    }
    return out;
}

}  // namespace Qor::IR
