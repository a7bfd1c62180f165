/*
 * Reads a JSON line filter into LineFilter entries and answers file and line queries against them.
 * ParseLineFilter bounds nesting, parses with the LLVM JSON reader and passes each array element
 * to ReadEntry, which checks keys and ranges. The first bad element stops parsing with a numbered
 * one-line error. Passes and Touches both find their entry through Decides, so entry order
 * matters: an earlier matching entry hides any later one.
 */
#include "tools/sentrel/LineFilter.h"

#include "llvm/Support/Error.h"
#include "llvm/Support/JSON.h"
#include "tools/sentrel/JsonNesting.h"

namespace Qor::Sentrel {
namespace {

// A key as the message quotes it: control characters escaped, so that the
// message stays one line.
std::string Quoted(llvm::StringRef key) {
    std::string text = "\"";
    for (char c : key) {
        // Bytes below 0x20 and DEL become \x followed by two lowercase hex digits; a newline
        // inside a key shows as \x0a.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
            static constexpr char kDigits[] = "0123456789abcdef";
            text += "\\x";
            text.push_back(kDigits[(c >> 4) & 15]);
            text.push_back(kDigits[c & 15]);
        } else {
            text.push_back(c);
        }
    }
    return text + "\"";
}

std::optional<std::uint64_t> LineNumber(const llvm::json::Value& value) {
    const llvm::Optional<std::int64_t> number = value.getAsInteger();
    // Only integers of at least 1 are line numbers. Zero, negatives and any value that is not an
    // integer give nullopt.
    if (!number || *number < 1) {
        return std::nullopt;
    }
    return static_cast<std::uint64_t>(*number);
}

// One entry, or nullopt with `error` saying what is wrong with it.
std::optional<LineFilter::Entry> ReadEntry(const llvm::json::Value& value, std::string& error) {
    const llvm::json::Object* object = value.getAsObject();
    if (object == nullptr) {
        error = "expected an object with \"name\" and \"lines\"";
        return std::nullopt;
    }
    LineFilter::Entry entry;
    // A missing "lines" key leaves the range list empty, which the filter reads as every line of
    // the file.
    for (const auto& [key, member] : *object) {
        if (key == "name") {
            const llvm::Optional<llvm::StringRef> name = member.getAsString();
            if (!name || name->empty()) {
                error = "\"name\" must be a non-empty string";
                return std::nullopt;
            }
            entry.name = name->str();
        } else if (key == "lines") {
            const llvm::json::Array* ranges = member.getAsArray();
            if (ranges == nullptr) {
                error = "\"lines\" must be an array of [first, last] pairs";
                return std::nullopt;
            }
            for (const llvm::json::Value& range : *ranges) {
                const llvm::json::Array* pair = range.getAsArray();
                std::optional<std::uint64_t> first, last;
                // A non-array or a list of any length but two leaves both ends unset, so it gets
                // the same error as a non-positive number.
                if (pair != nullptr && pair->size() == 2) {
                    first = LineNumber((*pair)[0]);
                    last = LineNumber((*pair)[1]);
                }
                if (!first || !last) {
                    error = "a line range must be [first, last] with positive line numbers";
                    return std::nullopt;
                }
                // A range with first > last is accepted here. It matches no line in Passes and
                // does not count in Touches.
                entry.lines.emplace_back(*first, *last);
            }
        } else {
            error = "unknown key " + Quoted(key);
            return std::nullopt;
        }
    }
    // Empty names are rejected above, so an empty name here can only mean the "name" key was
    // absent.
    if (entry.name.empty()) {
        error = "\"name\" is missing";
        return std::nullopt;
    }
    return entry;
}

}  // namespace

// This is a plain suffix test, so an entry "a.cpp" also decides for "/w/ba.cpp". The first match
// wins even when a later entry names the path more exactly.
const LineFilter::Entry* LineFilter::Decides(std::string_view file) const {
    for (const Entry& entry : entries_) {
        if (file.ends_with(entry.name)) {
            return &entry;
        }
    }
    return nullptr;
}

bool LineFilter::Passes(std::string_view file, std::uint64_t line) const {
    const Entry* entry = Decides(file);
    if (entry == nullptr) {
        return false;
    }
    // An entry without ranges passes every line. A path that no entry decides passes none.
    if (entry->lines.empty()) {
        return true;
    }
    for (const Range& range : entry->lines) {
        if (range.first <= line && line <= range.second) {
            return true;
        }
    }
    return false;
}

bool LineFilter::Touches(std::string_view file) const {
    const Entry* entry = Decides(file);
    if (entry == nullptr) {
        return false;
    }
    if (entry->lines.empty()) {
        return true;
    }
    // Only a non-empty range counts. [5,5] does and [9,3] does not, so Touches holds exactly when
    // Passes can hold for some line.
    for (const Range& range : entry->lines) {
        if (range.first <= range.second) {
            return true;
        }
    }
    return false;
}

std::optional<LineFilter> ParseLineFilter(std::string_view json, std::string& error) {
    if (JsonNestsDeeperThan(json, kMaxJsonNesting)) {
        error = "nested too deeply";
        return std::nullopt;
    }
    llvm::Expected<llvm::json::Value> parsed =
        llvm::json::parse(llvm::StringRef(json.data(), json.size()));
    if (!parsed) {
        error = llvm::toString(parsed.takeError());
        // The reader's message may span several lines; newlines become spaces so the error stays
        // one line.
        for (char& c : error) {
            c = c == '\n' ? ' ' : c;
        }
        return std::nullopt;
    }
    const llvm::json::Array* array = parsed->getAsArray();
    if (array == nullptr) {
        error = "expected an array of {\"name\": FILE, \"lines\": [[FIRST, LAST], ...]} objects";
        return std::nullopt;
    }
    std::vector<LineFilter::Entry> entries;
    for (std::size_t i = 0; i < array->size(); ++i) {
        std::string problem;
        std::optional<LineFilter::Entry> entry = ReadEntry((*array)[i], problem);
        if (!entry) {
            // Entries are numbered from 1, so a bad third element reports as "entry 3: ..."
            // followed by ReadEntry's reason.
            error = "entry " + std::to_string(i + 1) + ": " + problem;
            return std::nullopt;
        }
        entries.push_back(std::move(*entry));
    }
    return LineFilter(std::move(entries));
}

}  // namespace Qor::Sentrel
