/*
 * Writes one progress line to an error stream, rewritten in place under a mutex as units finish
 * and wiped on request. An inactive instance returns from each call before taking the lock and
 * prints nothing.
 */
#include "tools/sentrel/Progress.h"

#include <unistd.h>

#include "tools/sentrel/ReportPaths.h"

namespace Qor::Sentrel {

Progress::Progress(std::ostream& err, bool active, std::size_t total)
    : err_(err),
      active_(active),
      total_(total),
      directory_(CurrentDirectory()),
      start_(std::chrono::steady_clock::now()) {}

void Progress::UnitDone(const std::string& file) {
    if (!active_) {
        return;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    // The count rises under the lock, so two threads finishing together print distinct numbers,
    // e.g. "[3/10]" then "[4/10]".
    ++done_;
    // "\r" back to the start, "\x1b[K" clears what a longer line left.
    err_ << "\r[" << done_ << "/" << total_ << "] " << RelativeTo(file, directory_) << "\x1b[K"
         << std::flush;
    shown_ = true;
}

void Progress::Clear() {
    if (!active_) {
        return;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    // shown_ keeps Clear from writing escapes when no line has been printed since the last wipe.
    if (shown_) {
        err_ << "\r\x1b[K" << std::flush;
        shown_ = false;
    }
}

double Progress::ElapsedSeconds() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

bool StandardErrorIsTerminal() {
    return isatty(STDERR_FILENO) == 1;
}

}  // namespace Qor::Sentrel
