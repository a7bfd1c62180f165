/*
 * Prints the version line, then loads the default plug-in and summarises its catalogue on one
 * line: the rule count, the latest rule version per profile, and a digest of the raw catalogue
 * bytes.
 */
#include "tools/sentrel/VersionText.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>

#include "tools/sentrel/PluginHost.h"
#include "tools/sentrel/Subcommands.h"

#ifndef SENTREL_VERSION
// The fallback when the build does not define the version.
#define SENTREL_VERSION "0.0.0"
#endif

namespace Qor::Sentrel {
namespace {

// FNV-1a, 64 bits, as 16 hexadecimal digits.
std::string Digest(std::span<const std::byte> bytes) {
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (std::byte byte : bytes) {
        hash = (hash ^ static_cast<std::uint64_t>(byte)) * 0x100000001b3ull;
    }
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

// The latest rule version an extension answers for under `profile`: rule
// versions are named like "bounds0.400000".
std::string LatestRuleVersion(const Host::RuleNames& names, const std::string& profile) {
    std::string latest;
    // Tenths run upward from 0.1 to 9.9, so the last one that resolves is the latest; for tenths
    // 14 the probe is profile + "1.400000" and the printed version "1.4".
    for (int tenths = 1; tenths <= 99; ++tenths) {
        char name[64];
        std::snprintf(name, sizeof name, "%s%f", profile.c_str(), tenths / 10.0);
        if (names.Resolve(name)) {
            std::snprintf(name, sizeof name, "%d.%d", tenths / 10, tenths % 10);
            latest = name;
        }
    }
    return latest;
}

}  // namespace

int WriteVersion(std::ostream& out) {
    out << "sentrel " << SENTREL_VERSION << "\n";
    const std::string path =
        std::filesystem::path(PluginHost::DefaultPath()).lexically_normal().string();
    std::string error;
    std::unique_ptr<PluginHost> host = PluginHost::Load(path, error);
    if (!host) {
        out << "plug-in: " << error << "\n";
        // A failed load is reported on the plug-in line but still exits with success.
        return kExitSuccess;
    }
    out << "plug-in: " << path << "\n";
    out << "catalogue: " << host->GetCatalogue().defects.size() << " rules";
    for (const std::string& profile : host->GetRuleNames().GetProfiles()) {
        const std::string version = LatestRuleVersion(host->GetRuleNames(), profile);
        if (!version.empty()) {
            out << ", " << profile << " " << version;
        }
    }
    out << ", digest " << Digest(host->GetCatalogueBytes()) << "\n";
    return kExitSuccess;
}

}  // namespace Qor::Sentrel
