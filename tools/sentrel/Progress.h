#pragma once

#include <chrono>
#include <cstddef>
#include <mutex>
#include <ostream>
#include <string>

namespace Qor::Sentrel {

// The progress line a run shows on a terminal: "[n/N] file", rewritten in
// place as units finish (from any thread), and wiped before other output.
// Inactive (prints nothing) when not on a terminal or when asked to be quiet.
class Progress {
public:
    Progress(std::ostream& err, bool active, std::size_t total);

    // One more unit is done.
    void UnitDone(const std::string& file);
    // Wipes the line so that other text can follow.
    void Clear();
    bool IsActive() const { return active_; }
    double ElapsedSeconds() const;

private:
    std::ostream& err_;
    bool active_;
    std::size_t total_;
    std::string directory_;
    std::size_t done_ = 0;
    bool shown_ = false;
    std::chrono::steady_clock::time_point start_;
    std::mutex mutex_;
};

// Whether standard error is a terminal.
bool StandardErrorIsTerminal();

}  // namespace Qor::Sentrel
