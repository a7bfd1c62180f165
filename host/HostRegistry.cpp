/*
 * Keeps extension pointers in a vector of entries in the order they were added, each with an
 * enabled flag. Every lookup is a linear search by pointer identity, and the const Find shares
 * that search with the mutable one.
 */
#include "host/HostRegistry.h"

#include <algorithm>

namespace Qor::Host {

HostRegistry::Entry* HostRegistry::Find(const Qorx::AnalysisExtension* extension) {
    auto it = std::find_if(entries_.begin(), entries_.end(),
                           [extension](const Entry& e) { return e.extension == extension; });
    return it != entries_.end() ? &*it : nullptr;
}

const HostRegistry::Entry* HostRegistry::Find(const Qorx::AnalysisExtension* extension) const {
    // Reuses the mutable search, which only reads the entries, so the const registry is not
    // modified.
    return const_cast<HostRegistry*>(this)->Find(extension);
}

bool HostRegistry::AddExtension(Qorx::AnalysisExtension* extension) {
    if (extension == nullptr || Find(extension) != nullptr) {
        return false;
    }
    // New entries start disabled, so an EnableExtension call must follow before the extension
    // appears in GetEnabledExtensions.
    entries_.push_back(Entry{extension, false});
    return true;
}

bool HostRegistry::RemoveExtension(Qorx::AnalysisExtension* extension) {
    auto it = std::find_if(entries_.begin(), entries_.end(),
                           [extension](const Entry& e) { return e.extension == extension; });
    if (it == entries_.end()) {
        return false;
    }
    // Erasing keeps the order of the remaining entries. The enabled flag goes with the entry, so
    // adding the extension again starts it disabled.
    entries_.erase(it);
    return true;
}

bool HostRegistry::EnableExtension(Qorx::AnalysisExtension* extension) {
    Entry* entry = Find(extension);
    if (entry == nullptr) {
        return false;
    }
    entry->enabled = true;
    return true;
}

void HostRegistry::DisableExtension(Qorx::AnalysisExtension* extension) {
    if (Entry* entry = Find(extension)) {
        entry->enabled = false;
    }
}

std::vector<Qorx::AnalysisExtension*> HostRegistry::GetExtensions() const {
    std::vector<Qorx::AnalysisExtension*> out;
    for (const Entry& e : entries_) {
        out.push_back(e.extension);
    }
    return out;
}

std::vector<Qorx::AnalysisExtension*> HostRegistry::GetEnabledExtensions() const {
    std::vector<Qorx::AnalysisExtension*> out;
    for (const Entry& e : entries_) {
        if (e.enabled) {
            out.push_back(e.extension);
        }
    }
    return out;
}

bool HostRegistry::IsEnabled(const Qorx::AnalysisExtension* extension) const {
    const Entry* entry = Find(extension);
    return entry != nullptr && entry->enabled;
}

}  // namespace Qor::Host
