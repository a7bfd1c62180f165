// The rule pages of docs/rules/: `sentrel explain` for every rule and every
// kind of name, the pages' own examples checked by the command, and the pages
// in SARIF.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "tests/tools/sentrel/SentrelProcess.h"

namespace Qor::Sentrel {
namespace {

namespace fs = std::filesystem;
using Testing::ProcessResult;
using Testing::RunSentrel;

// SENTREL_SOURCE_DIR comes from the build. Rule pages are named "<id>.md".
const fs::path kPages = fs::path(SENTREL_SOURCE_DIR) / "docs/rules";

std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The ids of `sentrel catalogue`, in its order.
std::vector<int> CatalogueIds() {
    // Only rows starting with a digit are kept. std::stoi reads the leading id and stops at the
    // first non-digit.
    const ProcessResult catalogue = RunSentrel({"catalogue"});
    EXPECT_EQ(catalogue.exitCode, 0) << catalogue.err;
    std::vector<int> ids;
    std::istringstream in(catalogue.out);
    for (std::string row; std::getline(in, row);) {
        if (!row.empty() && std::isdigit(static_cast<unsigned char>(row[0]))) {
            ids.push_back(std::stoi(row));
        }
    }
    return ids;
}

// The ids whose page headings ("# 26481 NAME (tag)") `text` holds, in order.
std::vector<int> HeadingIds(const std::string& text) {
    // A heading must start the text or follow a newline, and must read "# ", digits, a space, an
    // upper-case name and " (". So "## " subheadings and ids inside prose are not counted.
    static const std::regex heading(R"((?:^|\n)# (\d+) [A-Z_]+ \()");
    std::vector<int> ids;
    for (std::sregex_iterator it(text.begin(), text.end(), heading), end; it != end; ++it) {
        ids.push_back(std::stoi((*it)[1].str()));
    }
    return ids;
}

TEST(ExplainCommandTest, EveryCataloguedRuleHasItsPage) {
    const std::vector<int> ids = CatalogueIds();
    // The catalogue must list exactly 20 rules, so adding or dropping one fails here first.
    ASSERT_EQ(ids.size(), 20u);
    for (int id : ids) {
        const ProcessResult explained = RunSentrel({"explain", std::to_string(id)});
        EXPECT_EQ(explained.exitCode, 0) << id << ": " << explained.err;
        // The explain output must equal the page file byte for byte.
        EXPECT_EQ(explained.out, Read(kPages / (std::to_string(id) + ".md"))) << id;
        for (const char* section :
             {"## What it reports", "## Why it matters", "```cpp", "## Suppressing it",
              "## Settings that change it", "## What it does not report"}) {
            EXPECT_NE(explained.out.find(section), std::string::npos) << id << ": " << section;
        }
    }
}

TEST(ExplainCommandTest, NamesStandForTheirRules) {
    // Each case pairs the names given to one explain call with the page ids expected back, in
    // output order.
    const struct {
        std::vector<std::string> names;
        std::vector<int> pages;
    } cases[] = {
        {{"bounds.1"}, {26481}},
        {{"NO_POINTER_ARITHMETIC"}, {26481}},
        {{"bounds.2"}, {26482, 26483}},
        {{"bounds0.200000"}, {26482, 26483}},
        {{"type"}, {26490, 26491, 26492, 26493, 26494, 26495}},
        {{"const"}, {26400, 26401, 26402, 26403, 26404, 26410, 26450, 26451, 26452}},
        {{"26495", "type.1", "26495"}, {26490, 26495}},  // id order, each page once
    };
    // HeadingIds counts pages by their headings, so a missing, extra or repeated page changes the
    // vector.
    for (const auto& [names, pages] : cases) {
        std::vector<std::string> arguments = {"explain"};
        arguments.insert(arguments.end(), names.begin(), names.end());
        const ProcessResult explained = RunSentrel(arguments);
        EXPECT_EQ(explained.exitCode, 0) << names.front() << ": " << explained.err;
        EXPECT_EQ(HeadingIds(explained.out), pages) << names.front();
    }
}

TEST(ExplainCommandTest, UnknownNamesAreUsageErrors) {
    // Each case exits 2 with nothing on out. Cases: no name, an unknown tag, a lower-case constant
    // name (rejected even beside the valid 26481), an id too large for int, and an id with no
    // rule.
    for (const std::vector<std::string>& arguments :
         std::vector<std::vector<std::string>>{{"explain"},
                                               {"explain", "bounds.9"},
                                               {"explain", "26481", "no_pointer_arithmetic"},
                                               {"explain", "99999999999999999999"},
                                               {"explain", "26499"}}) {
        const ProcessResult explained = RunSentrel(arguments);
        EXPECT_EQ(explained.exitCode, 2) << arguments.back();
        EXPECT_TRUE(explained.out.empty()) << arguments.back();
        EXPECT_NE(explained.err.find("sentrel explain: "), std::string::npos) << explained.err;
    }
}

// The first ```cpp block after `heading` in `page`; empty when there is none.
std::string Example(const std::string& page, const std::string& heading) {
    // The heading must be a whole line. If no ```cpp fence follows, open is npos, find from npos
    // also gives npos, and the function returns empty. 7 is the length of "```cpp\n"; the block
    // ends before the closing fence and gets one newline back.
    const std::size_t at = page.find("\n" + heading + "\n");
    if (at == std::string::npos) {
        return {};
    }
    const std::size_t open = page.find("```cpp\n", at);
    const std::size_t close = page.find("\n```", open);
    if (open == std::string::npos || close == std::string::npos) {
        return {};
    }
    return page.substr(open + 7, close - open - 7) + "\n";
}

// Each page's flagged example gives findings of that rule and no other, and its
// fixed example gives none at all. Pages of rules no checker reports show
// their examples under other headings and are not run.
TEST(ExplainCommandTest, ThePagesExamplesAreFlaggedAndFixedAsTheySay) {
    // One directory per process holds every example, so a single run checks them all.
    const fs::path directory =
        fs::temp_directory_path() / ("sentrel-explain-" + std::to_string(::getpid()));
    fs::remove_all(directory);
    fs::create_directories(directory);
    // const is named beside "*" so its rules run together with the rest.
    std::vector<std::string> arguments = {"check", "--quiet", "--checks=*,const"};
    std::set<int> flagged;
    for (const fs::directory_entry& entry : fs::directory_iterator(kPages)) {
        // Files whose names do not start with a digit are not rule pages and are skipped.
        if (!std::isdigit(static_cast<unsigned char>(entry.path().filename().string()[0]))) {
            continue;
        }
        const std::string page = Read(entry.path());
        const std::string id = entry.path().stem().string();
        const std::string bad = Example(page, "## Flagged");
        const std::string good = Example(page, "## Fixed");
        // A page has both a Flagged and a Fixed example or neither; only one of them fails the
        // test.
        ASSERT_EQ(bad.empty(), good.empty()) << id;
        if (bad.empty()) {
            continue;
        }
        flagged.insert(std::stoi(id));
        std::ofstream(directory / ("flagged_" + id + ".cpp")) << bad;
        std::ofstream(directory / ("fixed_" + id + ".cpp")) << good;
        arguments.push_back("flagged_" + id + ".cpp");
        arguments.push_back("fixed_" + id + ".cpp");
    }
    // The count catches a page whose examples vanished or whose headings changed.
    EXPECT_EQ(flagged.size(), 18u);  // every rule but 26451 and 26484
    arguments.insert(arguments.end(), {"--", "-std=c++20"});
    const ProcessResult checked = RunSentrel(arguments, directory.string());
    // Exit code 1 is expected because the flagged examples produce findings.
    EXPECT_EQ(checked.exitCode, 1) << checked.err;

    std::map<std::string, std::set<int>> found;  // file -> ids
    // Every non-note row must be a warning of the form "stem.cpp:L:C: warning: ... [id]". The
    // stem, such as "flagged_26481", groups ids per file.
    static const std::regex finding(R"(^(\w+)\.cpp:\d+:\d+: warning: .* \[(\d+)\]$)");
    std::istringstream in(checked.out);
    for (std::string row; std::getline(in, row);) {
        if (row.find(": note: ") != std::string::npos) {
            continue;  // the path after a finding
        }
        std::smatch match;
        ASSERT_TRUE(std::regex_match(row, match, finding)) << row;
        found[match[1].str()].insert(std::stoi(match[2].str()));
    }
    for (int id : flagged) {
        const std::string name = std::to_string(id);
        // found[] creates an empty set for a file with no findings, so a clean fixed example
        // compares equal to the empty set.
        EXPECT_EQ(found["flagged_" + name], std::set<int>{id}) << "flagged example of " << id;
        EXPECT_EQ(found["fixed_" + name], std::set<int>{}) << "fixed example of " << id;
    }
    fs::remove_all(directory);
}

// Quotes and backslashes get a backslash, and newlines become \n; everything else passes
// unchanged. This reproduces a page as it is expected to appear quoted in the SARIF text.
std::string JsonString(const std::string& text) {
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') {
            quoted += '\\';
            quoted += c;
        } else if (c == '\n') {
            quoted += "\\n";
        } else {
            quoted += c;
        }
    }
    return quoted + "\"";
}

TEST(ExplainCommandTest, SarifRulesCarryThePageAsMarkdownHelp) {
    // The file is removed right after the run, before any assertion can stop the test.
    const fs::path file =
        fs::temp_directory_path() / ("sentrel-explain-" + std::to_string(::getpid()) + ".cpp");
    std::ofstream(file) << "int f(int* p) { p++; return *p; }\n";
    const ProcessResult checked =
        RunSentrel({"check", "--quiet", "--format=sarif", "--checks=bounds", file.string(), "--",
                    "-std=c++20"});
    fs::remove(file);
    EXPECT_EQ(checked.exitCode, 1) << checked.err;
    // Every bounds rule carries its full page as markdown help, even though only 26481 has a
    // finding in this file.
    for (int id : {26481, 26482, 26483, 26484, 26485}) {
        const std::string markdown =
            "\"markdown\": " + JsonString(Read(kPages / (std::to_string(id) + ".md")));
        EXPECT_NE(checked.out.find(markdown), std::string::npos) << id;
    }
    EXPECT_NE(checked.out.find("\"text\": \"Don't use pointer arithmetic."), std::string::npos);
}

}  // namespace
}  // namespace Qor::Sentrel
