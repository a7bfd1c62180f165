#pragma once

#include <memory>
#include <string>

#include "qorx/AnalysisContainer.h"

namespace Qor::Host {

// A loaded plug-in library. Unloads it (dlclose) when destroyed; everything
// the plug-in handed out (module, extensions, resource bytes) is gone then.
class PluginLibrary {
public:
    // Loads the library at `path` and resolves its GetAnalysisContainer. On
    // failure returns null and sets `error` to a readable reason (the loader's
    // message, or the missing entry).
    static std::unique_ptr<PluginLibrary> Load(const std::string& path, std::string& error);

    PluginLibrary(const PluginLibrary&) = delete;
    PluginLibrary& operator=(const PluginLibrary&) = delete;
    ~PluginLibrary();

    // Calls the plug-in's entry: its module, or null when the plug-in could not
    // make one (a later call may succeed).
    Qorx::AnalysisContainer* GetAnalysisContainer() const;
    // The loader's handle (for dlsym and for reading resources).
    void* GetHandle() const { return handle_; }
    const std::string& GetPath() const { return path_; }

private:
    PluginLibrary(void* handle, Qorx::GetAnalysisContainerFunction entry, std::string path)
        : handle_(handle), entry_(entry), path_(std::move(path)) {}

    void* handle_;
    Qorx::GetAnalysisContainerFunction entry_;
    std::string path_;
};

}  // namespace Qor::Host
