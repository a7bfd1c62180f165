/*
 * Turns paths into display forms: relative to a base directory, or a percent-encoded URI. It also
 * gives the current directory, with "." as the fallback when it cannot be read.
 */
#include "tools/sentrel/ReportPaths.h"

#include <filesystem>

namespace Qor::Sentrel {

std::string RelativeTo(std::string_view file, std::string_view base) {
    // Trailing slashes are trimmed but a lone "/" is kept, so "/w/p/" matches like "/w/p" and the
    // root still works as a base.
    while (base.size() > 1 && base.back() == '/') {
        base.remove_suffix(1);
    }
    if (base.empty() || file.size() <= base.size() + 1 || file.substr(0, base.size()) != base) {
        return std::string(file);
    }
    if (base == "/") {
        return std::string(file.substr(1));
    }
    // A prefix match must end at a separator, so "/w/pq/a.cpp" under "/w/p" is returned whole.
    if (file[base.size()] != '/') {
        return std::string(file);
    }
    return std::string(file.substr(base.size() + 1));
}

std::string PathToUri(std::string_view path) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string uri = !path.empty() && path.front() == '/' ? "file://" : "";
    for (unsigned char c : path) {
        const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                          (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' || c == '~' ||
                          c == '/';
        if (keep) {
            uri.push_back(static_cast<char>(c));
        } else {
            uri.push_back('%');
            // Writes the high four bits and then the low four as hex digits, so a space byte
            // (0x20) becomes "%20".
            uri.push_back(kHex[c >> 4]);
            uri.push_back(kHex[c & 15]);
        }
    }
    return uri;
}

std::string CurrentDirectory() {
    std::error_code error;
    std::filesystem::path path = std::filesystem::current_path(error);
    return error ? std::string(".") : path.string();
}

}  // namespace Qor::Sentrel
