#include "frontend/PragmaSuppressions.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <set>

#include "cfg/cfg/Cfg.h"
#include "cfg/suppress/SuppressionManager.h"
#include "clang/Basic/FileManager.h"
#include "clang/Basic/SourceManager.h"
#include "clang/Lex/PPCallbacks.h"
#include "clang/Lex/Pragma.h"
#include "clang/Lex/Preprocessor.h"

namespace Qor::FrontEnd {

// The numbers switched off after each event of a file, and the lines that a
// "suppress" specifier covers.
struct PragmaSuppressions::FileState {
    // One entry per event in line order, holding the set switched off right after that event.
    // Several specifiers on one line give several entries, and the last of them holds the line's
    // final state.
    std::vector<std::pair<std::uint64_t, std::set<std::uint32_t>>> after;  // by line
    std::map<std::uint64_t, std::set<std::uint32_t>> suppressedLines;
    // Per suppression manager and line, so the nodes of one line share a single built suppression;
    // a null value means not built yet.
    std::map<std::pair<IR::SuppressionManager*, std::uint64_t>, const IR::Suppression*> interned;
};

namespace {

using Action = PragmaSuppressions::Action;

// The place of a pragma as the front end's locations name it: the real path of
// the file of its expansion, and the line.
bool PlaceOf(const clang::SourceManager& sources, clang::SourceLocation location, std::string& file,
             std::uint64_t& line) {
    if (location.isInvalid()) {
        return false;
    }
    const clang::SourceLocation expansion = sources.getExpansionLoc(location);
    const clang::FileEntry* entry = sources.getFileEntryForID(sources.getFileID(expansion));
    if (entry == nullptr) {
        return false;
    }
    const llvm::StringRef real = entry->tryGetRealPathName();
    file = real.empty() ? entry->getName().str() : real.str();
    bool invalid = false;
    line = sources.getExpansionLineNumber(expansion, &invalid);
    return !invalid;
}

// Accepts only text that is wholly a decimal fitting in 32 bits: "4996" gives 4996, while "4996u",
// "-1" or an overflowing value give nothing.
std::optional<std::uint32_t> Number(llvm::StringRef text) {
    std::uint32_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

// Maps a specifier word to its action; the comparison is case-sensitive.
std::optional<Action> SpecifierAction(llvm::StringRef specifier) {
    if (specifier == "disable") {
        return Action::Disable;
    }
    if (specifier == "default") {
        return Action::Enable;
    }
    if (specifier == "suppress") {
        return Action::Suppress;
    }
    return std::nullopt;  // error, once, 1 to 4: no change to what is switched off
}

// "#pragma warning(...)" where the language mode has no handler of its own.
class WarningPragmaHandler final : public clang::PragmaHandler {
public:
    explicit WarningPragmaHandler(PragmaSuppressions& owner)
        : clang::PragmaHandler("warning"), owner_(owner) {}

    void HandlePragma(clang::Preprocessor& preprocessor, clang::PragmaIntroducer introducer,
                      clang::Token&) override {
        std::string file;
        std::uint64_t line = 0;
        const bool placed = PlaceOf(preprocessor.getSourceManager(), introducer.Loc, file, line);
        std::vector<clang::Token> tokens;
        clang::Token token;
        for (preprocessor.Lex(token); !token.is(clang::tok::eod) && !token.is(clang::tok::eof);
             preprocessor.Lex(token)) {
            tokens.push_back(token);
        }
        if (!placed || tokens.empty() || !tokens.front().is(clang::tok::l_paren)) {
            return;
        }
        // Index 0 is the '(' checked above.
        std::size_t at = 1;
        auto spelling = [&](std::size_t i) {
            return i < tokens.size() ? preprocessor.getSpelling(tokens[i]) : std::string();
        };
        while (at < tokens.size() && !tokens[at].is(clang::tok::r_paren)) {
            const std::string word = spelling(at++);
            if (word == "push") {
                // "push, 3" skips the comma and the level token after it.
                if (at + 1 < tokens.size() && tokens[at].is(clang::tok::comma)) {
                    at += 2;  // the optional level
                }
                owner_.Record(file, line, Action::Push, {});
            } else if (word == "pop") {
                owner_.Record(file, line, Action::Pop, {});
            } else if (at < tokens.size() && tokens[at].is(clang::tok::colon)) {
                ++at;
                std::vector<std::uint32_t> numbers;
                while (at < tokens.size() && tokens[at].is(clang::tok::numeric_constant)) {
                    if (std::optional<std::uint32_t> number = Number(spelling(at))) {
                        numbers.push_back(*number);
                    }
                    ++at;
                }
                // Unknown specifiers (error, once, levels) consume their numbers but record
                // nothing.
                if (std::optional<Action> action = SpecifierAction(word)) {
                    owner_.Record(file, line, *action, std::move(numbers));
                }
            } else {
                // Specifiers parsed before this point have already been recorded and stay in
                // force.
                return;  // malformed: the rest of the pragma is not understood
            }
            // Specifiers are separated by ';'. Any other token than ')' ends the parse.
            if (at < tokens.size() && tokens[at].is(clang::tok::semi)) {
                ++at;
            } else if (at < tokens.size() && !tokens[at].is(clang::tok::r_paren)) {
                return;
            }
        }
    }

private:
    PragmaSuppressions& owner_;
};

// The same pragmas where the preprocessor handles them itself (with the
// compiler's language extensions on) and tells its callbacks.
class WarningPragmaCallbacks final : public clang::PPCallbacks {
public:
    WarningPragmaCallbacks(PragmaSuppressions& owner, const clang::SourceManager& sources)
        : owner_(owner), sources_(sources) {}

    void PragmaWarning(clang::SourceLocation location, PragmaWarningSpecifier specifier,
                       llvm::ArrayRef<int> ids) override {
        Action action = Action::Disable;
        switch (specifier) {
            case PWS_Disable:
                action = Action::Disable;
                break;
            case PWS_Default:
                action = Action::Enable;
                break;
            case PWS_Suppress:
                action = Action::Suppress;
                break;
            default:
                return;  // error, once, levels: no change to what is switched off
        }
        std::vector<std::uint32_t> numbers;
        for (int id : ids) {
            // Negative ids cannot name a warning number and are dropped.
            if (id >= 0) {
                numbers.push_back(static_cast<std::uint32_t>(id));
            }
        }
        Record(location, action, std::move(numbers));
    }
    void PragmaWarningPush(clang::SourceLocation location, int) override {
        Record(location, Action::Push, {});
    }
    void PragmaWarningPop(clang::SourceLocation location) override {
        Record(location, Action::Pop, {});
    }

private:
    void Record(clang::SourceLocation location, Action action, std::vector<std::uint32_t> numbers) {
        std::string file;
        std::uint64_t line = 0;
        if (PlaceOf(sources_, location, file, line)) {
            owner_.Record(file, line, action, std::move(numbers));
        }
    }

    PragmaSuppressions& owner_;
    const clang::SourceManager& sources_;
};

}  // namespace

PragmaSuppressions::PragmaSuppressions() = default;
PragmaSuppressions::~PragmaSuppressions() = default;

void PragmaSuppressions::Attach(clang::Preprocessor& preprocessor) {
    if (preprocessor.getLangOpts().MicrosoftExt) {
        preprocessor.addPPCallbacks(
            std::make_unique<WarningPragmaCallbacks>(*this, preprocessor.getSourceManager()));
    } else {
        preprocessor.AddPragmaHandler(new WarningPragmaHandler(*this));
    }
}

void PragmaSuppressions::Record(std::string_view file, std::uint64_t line, Action action,
                                std::vector<std::uint32_t> numbers) {
    std::vector<Event>& events = events_[std::string(file)];
    events.push_back(Event{line, action, std::move(numbers)});
    // The cached state no longer includes this event. Dropping it makes the next Prepare rebuild
    // it and clears its interned suppressions too.
    states_.erase(std::string(file));
}

PragmaSuppressions::FileState& PragmaSuppressions::Prepare(std::string_view file) {
    if (auto found = states_.find(file); found != states_.end()) {
        return *found->second;
    }
    auto state = std::make_unique<FileState>();
    auto events = events_.find(file);
    if (events != events_.end()) {
        // The sort is stable, so specifiers on one line keep their written order: "push; disable:
        // 4996" saves the state before disabling.
        std::vector<Event> ordered = events->second;
        std::stable_sort(ordered.begin(), ordered.end(),
                         [](const Event& a, const Event& b) { return a.line < b.line; });
        std::set<std::uint64_t> pragmaLines;
        for (const Event& event : ordered) {
            pragmaLines.insert(event.line);
        }
        std::set<std::uint32_t> off;
        std::vector<std::set<std::uint32_t>> stack;
        for (const Event& event : ordered) {
            switch (event.action) {
                case Action::Push:
                    stack.push_back(off);
                    break;
                case Action::Pop:
                    // A pop without a matching push changes nothing.
                    if (!stack.empty()) {
                        off = std::move(stack.back());
                        stack.pop_back();
                    }
                    break;
                case Action::Disable:
                    off.insert(event.numbers.begin(), event.numbers.end());
                    break;
                case Action::Enable:
                    for (std::uint32_t number : event.numbers) {
                        off.erase(number);
                    }
                    break;
                // Suppress leaves the running set untouched.
                case Action::Suppress: {
                    // The next line of code: stacked pragma lines are skipped.
                    std::uint64_t target = event.line + 1;
                    while (pragmaLines.count(target) != 0) {
                        ++target;
                    }
                    state->suppressedLines[target].insert(event.numbers.begin(),
                                                          event.numbers.end());
                    break;
                }
            }
            // Recorded after every event, Suppress included, so the vector stays sorted by line.
            state->after.emplace_back(event.line, off);
        }
    }
    // Reached only when no state was cached, so the emplace always inserts.
    return *states_.emplace(std::string(file), std::move(state)).first->second;
}

std::vector<std::uint32_t> PragmaSuppressions::NumbersAt(std::string_view file,
                                                         std::uint64_t line) {
    const FileState& state = Prepare(file);
    std::set<std::uint32_t> numbers;
    // The state after the last pragma on an earlier line.
    auto next = std::lower_bound(
        state.after.begin(), state.after.end(), line,
        [](const auto& entry, std::uint64_t wanted) { return entry.first < wanted; });
    if (next != state.after.begin()) {
        numbers = std::prev(next)->second;
    }
    // Adds the numbers of suppress specifiers that target exactly this line.
    if (auto suppressed = state.suppressedLines.find(line);
        suppressed != state.suppressedLines.end()) {
        numbers.insert(suppressed->second.begin(), suppressed->second.end());
    }
    // The set gives ascending order without duplicates.
    return std::vector<std::uint32_t>(numbers.begin(), numbers.end());
}

void PragmaSuppressions::Apply(IR::Cfg& cfg) {
    IR::SuppressionManager* manager = cfg.GetSuppressionManager();
    if (events_.empty() || manager == nullptr) {
        return;
    }
    for (IR::CfgNode* node : cfg.GetNodes()) {
        const IR::Location* location = node != nullptr ? node->GetLocation() : nullptr;
        if (location == nullptr || events_.find(location->fileName) == events_.end()) {
            continue;
        }
        FileState& state = Prepare(location->fileName);
        // Referencing the map entry creates it as null on first use; it is filled below.
        const IR::Suppression*& interned = state.interned[{manager, location->line}];
        if (interned == nullptr) {
            const std::vector<std::uint32_t> numbers =
                NumbersAt(location->fileName, location->line);
            // With nothing switched off, the node is left as it is and the entry stays null. The
            // next node on that line computes it again.
            if (numbers.empty()) {
                continue;
            }
            // The suppression is built by adding each number in turn to the manager's empty one.
            const IR::Suppression* suppression = manager->GetEmptySuppression();
            for (std::uint32_t number : numbers) {
                suppression = manager->AddNumber(suppression, number);
            }
            interned = suppression;
        }
        node->suppression_ = interned;
    }
}

}  // namespace Qor::FrontEnd
