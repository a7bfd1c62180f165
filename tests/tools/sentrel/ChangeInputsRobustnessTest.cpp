// The readers of what CI hands the command (a line filter, a diff on standard
// input, the SARIF logs of other jobs) take damaged input without crashing or
// hanging: every mutation of a valid input is read or refused with one line.

#include <gtest/gtest.h>

#include <random>

#include "tools/sentrel/LineFilter.h"
#include "tools/sentrel/SarifMerge.h"
#include "tools/sentrel/UnifiedDiff.h"

namespace Qor::Sentrel {
namespace {

constexpr const char* kDiff =
    "diff --git a/src/a.cpp b/src/a.cpp\n"
    "--- a/src/a.cpp\n"
    "+++ b/src/a.cpp\n"
    "@@ -1,2 +1,3 @@ f\n"
    " keep\n"
    "-old\n"
    "+new\n"
    "+\"more\"\n"
    "\\ No newline at end of file\n"
    "--- a/\"q\\t.h\"\n"
    "+++ \"b/q\\t\\303.h\"\n"
    "@@ -0,0 +1 @@\n"
    "+x\n";

// Seed filter: one entry with two ranges, one with no "lines" key and one with an empty list.
constexpr const char* kFilter =
    R"([{"name":"a.cpp","lines":[[1,20],[30,31]]},{"name":"b.h"},{"name":"c","lines":[]}])";

// Seed log: two rules, a percent-escaped base URI, one result with a relative URI under %SRCROOT%
// and a full region, one with an absolute file URI and only a start line.
constexpr const char* kSarif = R"({
  "version": "2.1.0",
  "runs": [
    {
      "tool": {"driver": {"name": "sentrel", "version": "1", "rules": [
        {"id": "26481", "name": "A"}, {"id": "26485", "name": "B"}]}},
      "originalUriBaseIds": {"%SRCROOT%": {"uri": "file:///w/%41/"}},
      "results": [
        {"ruleId": "26485", "ruleIndex": 1, "message": {"text": "m"},
         "locations": [{"physicalLocation": {"artifactLocation": {"uri": "a%20b.cpp",
           "uriBaseId": "%SRCROOT%"}, "region": {"startLine": 2, "startColumn": 3,
           "endLine": 2, "endColumn": 9}}}], "properties": {"point": {"line": 2, "column": 5}}},
        {"ruleId": "26481", "ruleIndex": 0, "message": {"text": "n"},
         "locations": [{"physicalLocation": {"artifactLocation": {"uri": "file:///x.h"},
           "region": {"startLine": 1}}}]}
      ]
    }
  ]
}
)";

// Flips, drops, repeats and cuts bytes of `seed`.
std::string Mutate(const std::string& seed, std::mt19937& random) {
    std::string text = seed;
    const int edits = 1 + static_cast<int>(random() % 4);
    // One to four edits; the loop stops once the text is empty, since random() % text.size() would
    // then divide by zero (a cut at position 0 empties it).
    for (int i = 0; i < edits && !text.empty(); ++i) {
        const std::size_t at = random() % text.size();
        switch (random() % 5) {
            case 0:
                text[at] = static_cast<char>(random() % 256);
                break;
            case 1:
                text.erase(at, 1 + random() % 8);
                break;
            case 2:
                // Repeats up to 16 bytes from `at` in place; substr clamps the run at the end of
                // the text.
                text.insert(at, text.substr(at, 1 + random() % 16));
                break;
            case 3:
                text.resize(at);
                break;
            default:
                // The literal holds 21 characters, so the index never reaches its terminating
                // null.
                text.insert(at, 1, "[{\"\\,:-+@ \n0123456789"[random() % 21]);
                break;
        }
    }
    return text;
}

void ExpectOneLine(const std::string& error) {
    EXPECT_FALSE(error.empty());
    // A refusal must carry a message, with no newline anywhere in it.
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
}

TEST(ChangeInputsRobustnessTest, MutatedDiffsFiltersAndLogsAreReadOrRefusedInOneLine) {
    // Fixed seed: a failing mutation recurs on every run.
    std::mt19937 random(20);
    for (int i = 0; i < 3000; ++i) {
        std::string error;
        const std::string diff = Mutate(kDiff, random);
        if (const std::optional<LineFilter> filter = ParseUnifiedDiff(diff, error)) {
            // The result is ignored; the call only exercises a filter built from the mutated text.
            filter->Passes("/w/src/a.cpp", 2);
        } else {
            ExpectOneLine(error);
        }
        error.clear();
        const std::string json = Mutate(kFilter, random);
        if (const std::optional<LineFilter> filter = ParseLineFilter(json, error)) {
            filter->Touches("/w/a.cpp");
        } else {
            ExpectOneLine(error);
        }
        error.clear();
        // The intact log stays beside the mutated one, so every merge also reads one valid log.
        const std::vector<SarifLog> logs = {{"good", kSarif}, {"bad", Mutate(kSarif, random)}};
        if (!MergeSarifLogs(logs, error)) {
            ExpectOneLine(error);
        }
    }
}

}  // namespace
}  // namespace Qor::Sentrel
