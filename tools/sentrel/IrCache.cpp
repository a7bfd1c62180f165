#include "tools/sentrel/IrCache.h"

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <sstream>
#include <system_error>

#include "tools/sentrel/PreprocessedDigest.h"
#include "utility/Assert.h"
#include "utility/IOException.h"
#include "utility/RukException.h"

#ifndef SENTREL_VERSION
#define SENTREL_VERSION "0.0.0"
#endif

namespace Qor::Sentrel {

std::optional<std::string> IrCache::KeyOf(const FrontEnd::CompileCommand& command,
                                          const FrontEnd::FrontEndOptions& options) const {
    // Besides the source and flags, what shapes the lowered IR: this build and
    // the lowering options.
    std::ostringstream salt;
    salt << SENTREL_VERSION << '\n'
         << options.includeSystemFunctions << options.recordMethods << ' '
         << options.maxExpressionDepth;
    for (const std::string& name : options.callBehaviour.exitFunctions) {
        salt << "\nexit " << name;
    }
    for (const std::string& name : options.callBehaviour.noThrowFunctions) {
        salt << "\nnothrow " << name;
    }
    return DigestPreprocessedSource(command, options, salt.str());
}

std::string IrCache::PathOf(const std::string& key) const {
    return (std::filesystem::path(directory_) / (key + ".ir")).string();
}

IrCache::LoadResult IrCache::Load(const std::string& key, IO::LoadedUnit& unit,
                                  std::string& error) const {
    const std::string path = PathOf(key);
    std::error_code missing;
    if (!std::filesystem::is_regular_file(path, missing)) {
        return LoadResult::Missing;
    }
    try {
        unit = IO::ReadUnitFromFile(path);
        return LoadResult::Loaded;
    } catch (const Utility::IOException& failure) {
        error = failure.what();
    } catch (const Utility::RukException&) {
        error = Utility::LastAssertion().condition;
    } catch (const std::exception& failure) {
        error = failure.what();
    }
    error = "corrupt cache entry '" + path + "' (" + error + ")";
    unit = IO::LoadedUnit();
    return LoadResult::Corrupt;
}

bool IrCache::Store(const std::string& key, IR::CfgManager* manager,
                    std::span<IR::Cfg* const> graphs, std::string& error) const {
    static std::atomic<unsigned> counter{0};
    const std::string path = PathOf(key);
    std::ostringstream temporary;
    temporary << path << ".tmp." << ::getpid() << '.' << counter++;
    try {
        std::filesystem::create_directories(directory_);
        IO::WriteUnitToFile(temporary.str(), manager, graphs);
        std::filesystem::rename(temporary.str(), path);
        return true;
    } catch (const Utility::IOException& failure) {
        error = failure.what();
    } catch (const Utility::RukException&) {
        error = Utility::LastAssertion().condition;
    } catch (const std::exception& failure) {
        error = failure.what();
    }
    std::error_code ignored;
    std::filesystem::remove(temporary.str(), ignored);
    error = "cannot write cache entry '" + path + "' (" + error + ")";
    return false;
}

}  // namespace Qor::Sentrel
