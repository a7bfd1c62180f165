// End-to-end tests of `sentrel check` and `sentrel catalogue`: the command
// runs as a separate process, as users and CI run it.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "tests/tools/sentrel/ScratchDirectory.h"
#include "tests/tools/sentrel/SentrelProcess.h"

namespace Qor::Sentrel {
namespace {

namespace fs = std::filesystem;
using Testing::ProcessResult;
using Testing::RunSentrel;

// Corpus files, scripts and the demo project are found relative to this directory, which is also
// the working directory of the runs that use them.
const fs::path kSource = SENTREL_SOURCE_DIR;

// (file, line, id) -> count
using FindingCounts = std::map<std::tuple<std::string, int, int>, int>;

// Counts the findings of text output by (file, line, rule id); the column is matched but left out
// of the key, so two findings of one rule on one line count 2. For example "a.cpp:3:12: warning: x
// [26481]" adds 1 to (a.cpp, 3, 26481).
FindingCounts ParseText(const std::string& text) {
    FindingCounts counts;
    static const std::regex line(R"(^(.+):(\d+):(\d+): warning: .* \[(\d+)\]$)");
    std::istringstream in(text);
    std::string row;
    while (std::getline(in, row)) {
        // Notes explain a path and belong to the finding above them; they are not findings
        // themselves.
        if (row.find(": note: ") != std::string::npos) {
            continue;
        }
        std::smatch match;
        // A line that is neither a note nor a finding fails the test but is then skipped.
        EXPECT_TRUE(std::regex_match(row, match, line)) << "not a finding line: " << row;
        // The match is empty when regex_match failed, so nothing is counted for that line.
        if (!match.empty()) {
            ++counts[{match[1].str(), std::stoi(match[2].str()), std::stoi(match[4].str())}];
        }
    }
    return counts;
}

// Only which rules were reported, whatever their places and counts.
std::set<int> Ids(const std::string& text) {
    std::set<int> ids;
    for (const auto& [key, count] : ParseText(text)) {
        ids.insert(std::get<2>(key));
    }
    return ids;
}

// The "// expect: ID ID@COLUMN" markers of the annotated corpus files.
FindingCounts ExpectedFindings(const std::vector<std::string>& files) {
    FindingCounts expected;
    // Captures the digits, '@' and spaces after "expect:"; each token is a rule id, optionally
    // followed by "@COLUMN".
    static const std::regex marker(R"(//\s*expect:\s*([0-9@ ]+))");
    for (const std::string& file : files) {
        std::ifstream in(kSource / file);
        std::string row;
        // Line numbers start at 1, as in the checker's output.
        for (int number = 1; std::getline(in, row); ++number) {
            std::smatch match;
            if (std::regex_search(row, match, marker)) {
                std::istringstream ids(match[1].str());
                for (std::string id; ids >> id;) {
                    // The column after '@' is dropped to match the keys of ParseText; a token with
                    // no '@' is taken whole, since find gives npos.
                    ++expected[{file, number, std::stoi(id.substr(0, id.find('@')))}];
                }
            }
        }
    }
    return expected;
}

// The corpus files of the default profiles ("const_*.cpp" are the const
// checker's alone; FixCommandTest runs them).
std::vector<std::string> CorpusFiles() {
    std::vector<std::string> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(kSource / "tests/corpus")) {
        const std::string name = entry.path().filename().string();
        // rfind(prefix, 0) == 0 is a starts-with test: files whose names begin with "const_" are
        // left out.
        if (entry.path().extension() == ".cpp" && name != "CorpusTest.cpp" &&
            name.rfind("const_", 0) != 0) {
            files.push_back("tests/corpus/" + entry.path().filename().string());
        }
    }
    // directory_iterator gives no set order; sorting makes the argument list the same on every
    // run.
    std::sort(files.begin(), files.end());
    return files;
}

class CheckCommandTest : public ::testing::Test {
protected:
    void SetUp() override { directory_ = Testing::FreshTestDirectory("sentrel-check"); }
    void TearDown() override { fs::remove_all(directory_); }

    // Creates the parent directories first; binary mode writes line endings exactly as given,
    // which the CR and CRLF test needs. Returns the full path.
    std::string Write(const std::string& name, const std::string& text) {
        const fs::path path = directory_ / name;
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }
    static std::string Read(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // The IR entries of the cache directory "cache" (not the manifests).
    std::vector<fs::path> CacheEntries() const {
        std::vector<fs::path> entries;
        for (const fs::directory_entry& entry : fs::directory_iterator(directory_ / "cache")) {
            if (entry.path().extension() == ".ir") {
                entries.push_back(entry.path());
            }
        }
        return entries;
    }
    // Runs in the scratch directory, so relative paths such as "cache", "db" or "old.sarif"
    // resolve there.
    ProcessResult Check(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), {"check", "--quiet"});
        return RunSentrel(arguments, directory_.string());
    }

    fs::path directory_;
};

// One file with a finding of every registered rule, each on its own line.
constexpr const char* kEveryRule = R"(struct Base { virtual ~Base(); int tag; };
struct Derived : Base { int extra; };
void take(int* p);
bool decide();
struct Member {
    Member() {}
    int value;
};
#define NEXT(pointer) ((pointer) + 1)
int every(Base* base, const int* constant, int* p, int i) {
    int a[4] = {};
    int sum = *(p + 1);
    sum += a[i];
    sum += a[4];
    take(a);
    sum += reinterpret_cast<long>(base) != 0;
    sum += static_cast<Derived*>(base)->extra;
    sum += *const_cast<int*>(constant);
    sum += ((Derived*)base)->extra;
    int late;
    if (decide()) late = 1;
    take(NEXT(p));
    return sum + late;
}
)";

const std::map<int, int> kEveryRuleLines = {
    {26495, 7},  {26481, 12}, {26482, 13}, {26483, 14}, {26485, 15},
    {26490, 16}, {26491, 17}, {26492, 18}, {26493, 19}, {26494, 20},
};

TEST_F(CheckCommandTest, TextOnTheAnnotatedCorpusMatchesItsMarkers) {
    const std::vector<std::string> files = CorpusFiles();
    ASSERT_FALSE(files.empty());
    // Two jobs and file names relative to the source tree, which the runs use as working
    // directory.
    std::vector<std::string> arguments = {"check", "--quiet", "-j", "2"};
    arguments.insert(arguments.end(), files.begin(), files.end());
    arguments.insert(arguments.end(), {"--", "-std=c++20"});
    ProcessResult result = RunSentrel(arguments, kSource.string());
    EXPECT_EQ(result.exitCode, 1) << result.err;
    // The whole maps are compared, so any missing, extra or repeated finding fails the test.
    EXPECT_EQ(ParseText(result.out), ExpectedFindings(files)) << result.out << result.err;
}

// Text and SARIF output must be byte for byte the same with one job and with four, and repeated
// units must not repeat findings.
TEST_F(CheckCommandTest, OutputIsTheSameWhateverTheNumberOfJobs) {
    const std::vector<std::string> files = CorpusFiles();
    for (const char* format : {"--format=text", "--format=sarif"}) {
        std::vector<std::string> outputs;
        for (const char* jobs : {"-j1", "-j4"}) {
            std::vector<std::string> arguments = {"check", "--quiet", jobs, format};
            arguments.insert(arguments.end(), files.begin(), files.end());
            // Every file twice: the findings of a unit checked twice are reported once.
            arguments.insert(arguments.end(), files.begin(), files.end());
            arguments.insert(arguments.end(), {"--", "-std=c++20"});
            ProcessResult result = RunSentrel(arguments, kSource.string());
            EXPECT_EQ(result.exitCode, 1) << result.err;
            outputs.push_back(result.out);
        }
        // Guards against two empty outputs passing the equality check below.
        EXPECT_FALSE(outputs[0].empty());
        EXPECT_EQ(outputs[0], outputs[1]) << format;
    }
}

TEST_F(CheckCommandTest, SarifLogHasRulesResultsAndFingerprints) {
    const std::string file = Write("src/every.cpp", kEveryRule);
    // --output sends the log to a file, so standard output must stay empty; --sarif-root makes the
    // URIs relative to the scratch directory, under %SRCROOT%.
    ProcessResult result = Check({"--format=sarif", "--output=report.sarif", "--sarif-root",
                                  directory_.string(), file, "--", "-std=c++20"});
    ASSERT_EQ(result.exitCode, 1) << result.err;
    EXPECT_EQ(result.out, "");
    const std::string sarif = Read(directory_ / "report.sarif");
    for (const char* expected :
         {"\"version\": \"2.1.0\"", "\"name\": \"sentrel\"", "\"id\": \"26482\"",
          "\"name\": \"NO_DYNAMIC_ARRAY_INDEXING\"", "\"helpUri\": \"", "\"ruleId\": \"26495\"",
          "\"level\": \"warning\"", "\"uri\": \"src/every.cpp\"", "\"uriBaseId\": \"%SRCROOT%\"",
          "\"sentrelFinding/v1\": \"", "\"fullDescription\"",
          // The region of a[i]; the macro's body as the related location of
          // the arithmetic it makes.
          "\"startLine\": 13,", "\"startColumn\": 12,", "\"endLine\": 13,", "\"endColumn\": 16",
          "\"relatedLocations\"", "\"text\": \"the code comes from this macro body\""}) {
        EXPECT_NE(sarif.find(expected), std::string::npos) << expected << "\n" << sarif;
    }
    // The rules list every registered rule, whether found or not (26484 has no check).
    EXPECT_NE(sarif.find("\"id\": \"26484\""), std::string::npos);
    // 26400, the const checker's rule, is not listed by a run whose checks do not select it.
    EXPECT_EQ(sarif.find("\"id\": \"26400\""), std::string::npos);

    // Validation against the SARIF 2.1.0 schema, where npm can be had.
    if (std::system("command -v npm >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "npm is not available: the log is not validated";
    }
    // The script's output is thrown away; only its exit status is read.
    const std::string command = (kSource / "scripts/validate-sarif").string() + " " +
                                (directory_ / "report.sarif").string() + " >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    // std::system returns a wait status; WIFEXITED is checked before WEXITSTATUS is read.
    ASSERT_TRUE(WIFEXITED(status));
    // The test reads status 2 from the script as an install failure and skips rather than fails.
    if (WEXITSTATUS(status) == 2) {
        GTEST_SKIP() << "the validator could not be installed";
    }
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the log does not validate: run " << command;
}

// A finding's region ends one past the last character of its last token,
// whatever literal or name that is.
TEST_F(CheckCommandTest, RegionsEndAfterTheirLastToken) {
    // One function a line, f0 to f5: each line's expression starts at the same column.
    auto prefix = [](std::size_t line) {
        // The prefix has the same length for indexes 0 to 9, so prefix(0) serves every line: 32
        // characters for "int* f0(int* p, int n) { return ".
        return "int* f" + std::to_string(line) + "(int* p, int n) { return ";
    };
    // Decimal, hex, suffixed, digit-separated and octal literals and a name: each region must end
    // right after the last character of its text.
    const std::string expressions[] = {"p + 10",  "p + 0x1F", "p + 10u",
                                       "p + 1'0", "p + 07",   "p + n"};
    std::string source;
    for (std::size_t i = 0; i < std::size(expressions); ++i) {
        source += prefix(i) + expressions[i] + "; }\n";
    }
    const std::string file = Write("ends.cpp", source);
    ProcessResult result = Check({"--format=sarif", "--checks=26481", file, "--", "-std=c++20"});
    ASSERT_EQ(result.exitCode, 1) << result.err;
    // `at` moves forward, so each line's search starts after the previous line's result.
    std::size_t at = 0;
    int line = 0;
    for (const std::string& expression : expressions) {
        ++line;
        at = result.out.find("\"startLine\": " + std::to_string(line) + ",", at);
        ASSERT_NE(at, std::string::npos) << expression;
        const std::string key = "\"endColumn\": ";
        const std::size_t end = result.out.find(key, at);
        ASSERT_NE(end, std::string::npos) << expression;
        // Columns are 1-based and the end is one past: "p + 10" fills columns 33 to 38 after the
        // 32-character prefix, so the end is 32 + 6 + 1 = 39.
        EXPECT_EQ(std::atoi(result.out.c_str() + end + key.size()),
                  static_cast<int>(prefix(0).size() + expression.size() + 1))
            << expression;
    }
}

TEST_F(CheckCommandTest, LinesEndingInCrLfOrCrAloneCountAsInLfFiles) {
    // Findings a line or several apart, in columns that differ line to line;
    // the same file with every line ending in LF gives the points expected.
    std::vector<std::string> lines = {"int* f(int* p, int n) {"};
    for (int i = 0; i < 12; ++i) {
        // Indents of 0 to 4 spaces (i % 5) shift the columns from line to line.
        lines.push_back(std::string(i % 5, ' ') + "int* a" + std::to_string(i) + " = p + " +
                        std::to_string(i) + "; int* b" + std::to_string(i) + " = p + n;");
        // 0 to 3 blank lines (i % 4) after each finding line vary the distance between findings.
        for (int blank = 0; blank < i % 4; ++blank) {
            lines.emplace_back();
        }
    }
    lines.resize(lines.size() + 12);  // farther than a few lines on
    // The last line carries a finding too, at line lines.size(), checked below.
    lines.push_back("return p + n; }");
    const char* const endings[] = {"\n", "\r\n", "\r"};
    std::string lf;
    std::string mixed;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        lf += lines[i] + "\n";
        // (i * 7 / 3) % 3 repeats every 9 lines as LF, CR, CRLF, CRLF, LF, CR, CR, CRLF, LF. A CR
        // is never followed directly by an LF ending, which would read as one CRLF and shift every
        // later line.
        mixed += lines[i] + endings[(i * 7 / 3) % 3];
    }
    auto points = [this](const std::string& name, const std::string& text) {
        // Each run is restricted to 26481 so that only the pointer-arithmetic findings are
        // compared.
        ProcessResult result = Check({"--checks=26481", Write(name, text), "--", "-std=c++20"});
        EXPECT_EQ(result.exitCode, 1) << result.err;
        std::string out = result.out;
        // The file name is replaced by a common one so the two outputs can be compared; "unit.cpp"
        // contains neither name, so the search can resume at `at`.
        for (std::size_t at = out.find(name); at != std::string::npos; at = out.find(name, at)) {
            out.replace(at, name.size(), "unit.cpp");
        }
        return out;
    };
    const std::string expected = points("lf.cpp", lf);
    // The finding on the last line shows the line count held to the end of the file, past the 12
    // trailing blank lines.
    EXPECT_NE(expected.find("unit.cpp:" + std::to_string(lines.size()) + ":"), std::string::npos)
        << expected;
    EXPECT_EQ(points("mixed.cpp", mixed), expected);
}

TEST_F(CheckCommandTest, ChecksSelectRulesByProfileTagIdAndRemoval) {
    const std::string file = Write("every.cpp", kEveryRule);
    std::set<int> all;
    for (const auto& [id, line] : kEveryRuleLines) {
        all.insert(id);
    }
    ProcessResult everything = Check({file, "--", "-std=c++20"});
    ASSERT_EQ(everything.exitCode, 1) << everything.err;
    // The default run reports all ten rules, each on its own line of kEveryRule, checked below.
    EXPECT_EQ(Ids(everything.out), all) << everything.out;
    for (const auto& [id, line] : kEveryRuleLines) {
        EXPECT_NE(everything.out.find("every.cpp:" + std::to_string(line) + ":"), std::string::npos)
            << id;
    }

    // Selections by profile, by tag and by id, with spaces after commas, and removals:
    // "bounds,-26483" drops one rule from a profile, and "-type,-bounds.1", which begins with
    // removals, removes from the default set, leaving 26482, 26483 and 26485.
    const std::pair<const char*, std::set<int>> cases[] = {
        {"bounds", {26481, 26482, 26483, 26485}},
        {"type", {26490, 26491, 26492, 26493, 26494, 26495}},
        {"bounds0.200000", {26482, 26483}},
        {"bounds.2,type.5", {26482, 26483, 26494}},
        {"26490, 26495", {26490, 26495}},
        {"bounds,-26483", {26481, 26482, 26485}},
        {"-type,-bounds.1", {26482, 26483, 26485}},
        {"*,-bounds0.300000", {26481, 26482, 26483, 26490, 26491, 26492, 26493, 26494, 26495}},
    };
    for (const auto& [checks, ids] : cases) {
        ProcessResult result = Check({std::string("--checks=") + checks, file, "--", "-std=c++20"});
        EXPECT_EQ(result.exitCode, 1) << checks << ": " << result.err;
        EXPECT_EQ(Ids(result.out), ids) << checks;
    }
    ProcessResult none = Check({"--checks=bounds.4", file, "--", "-std=c++20"});
    EXPECT_EQ(none.exitCode, 0) << none.out;  // 26484 is catalogued but has no check
    // One unknown name refuses the whole run with exit code 2, rather than running the rest.
    ProcessResult unknown = Check({"--checks=bounds,nonsense", file, "--", "-std=c++20"});
    EXPECT_EQ(unknown.exitCode, 2);
    EXPECT_NE(unknown.err.find("unknown check 'nonsense'"), std::string::npos) << unknown.err;
}

TEST_F(CheckCommandTest, ConstCheckerRunsOnlyWhenAskedFor) {
    const std::string file = Write("const.cpp",
                                   "struct Box { int v; int get() { return v; } };\n"
                                   "int read(int* p) { return *p; }\n"
                                   "void write(int* p) { *p = 1; }\n"
                                   "int step(int* p) { return *(p + 1); }\n");
    ProcessResult normal = Check({file, "--", "-std=c++20"});
    // By default only 26481, from step(); the const rules need to be asked for.
    EXPECT_EQ(Ids(normal.out), (std::set<int>{26481})) << normal.out;
    ProcessResult only = Check({"--checks=const", file, "--", "-std=c++20"});
    EXPECT_EQ(only.exitCode, 1) << only.err;
    // Column 25 is the name "get": "struct Box { int v; int " is 24 characters.
    EXPECT_NE(only.out.find("const.cpp:1:25: warning: The member function 'Box::get' could "
                            "safely be declared const. [26404]"),
              std::string::npos)
        << only.out;
    // Column 15 is the parameter p in "int read(int* p)".
    EXPECT_NE(only.out.find("const.cpp:2:15: warning: Parameter 'p' could safely be declared "
                            "const. [26400]"),
              std::string::npos);
    EXPECT_EQ(only.out.find("const.cpp:3:"), std::string::npos);  // writes through p
    // The default set plus the const checker, minus 26404: 26400 from read() and 26481 from
    // step().
    ProcessResult both = Check({"--checks=*,const,-26404", file, "--", "-std=c++20"});
    EXPECT_EQ(Ids(both.out), (std::set<int>{26400, 26481})) << both.out;
}

// Findings in a template instantiated several times name what the template
// declares, not an instantiation, also when read back from the IR cache.
TEST_F(CheckCommandTest, FindingsInInstantiationsNameTheTemplate) {
    const std::string file = Write("stack.cpp", R"(namespace ns {
template <typename T, int N>
struct Stack {
    T* top_;
    int n_ = 0;
    Stack() {}
    int size() { return n_; }
    struct Frame { int depth; Frame() {} };
};
template <typename T>
struct Stack<T*, 0> { T* low_; Stack() {} };
}
void use() {
    ns::Stack<int, 1> a;
    ns::Stack<double, 2> b;
    ns::Stack<int, 1>::Frame f;
    ns::Stack<long*, 0> p;
    a.size();
    b.size();
}
)");
    // Names use the template's own parameters, e.g. 'ns::Stack<T, N>::top_', never 'ns::Stack<int,
    // 1>'; the partial specialization is named by its own pattern, 'ns::Stack<T *, 0>'.
    const std::vector<std::string> expected = {
        "stack.cpp:4:8: warning: Variable 'ns::Stack<T, N>::top_' is uninitialized.",
        "stack.cpp:7:9: warning: The member function 'ns::Stack<T, N>::size' could safely be "
        "declared const. [26404]",
        "stack.cpp:8:24: warning: Variable 'ns::Stack<T, N>::Frame::depth' is uninitialized.",
        "stack.cpp:11:26: warning: Variable 'ns::Stack<T *, 0>::low_' is uninitialized.",
    };
    // Without a cache, then with a cold cache that writes the entry, then a run that reads it
    // back: the output must not change.
    for (const char* cache : {"", "--ir-cache=cache", "--ir-cache=cache"}) {
        std::vector<std::string> arguments = {"--checks=type,const", "--no-paths", file, "--",
                                              "-std=c++20"};
        if (*cache != '\0') {
            arguments.insert(arguments.begin(), cache);
        }
        ProcessResult run = Check(arguments);
        EXPECT_EQ(run.exitCode, 1) << run.err;
        // Four lines in all: --no-paths leaves no notes, and a member of a template instantiated
        // twice is reported once.
        EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 4) << run.out;
        for (const std::string& line : expected) {
            EXPECT_NE(run.out.find(line), std::string::npos) << cache << "\n" << run.out;
        }
    }
}

// Findings about unwritten state carry the path that explains them, as
// notes in text and codeFlows in SARIF, unless --no-paths.
TEST_F(CheckCommandTest, UninitialisedFindingsExplainTheirPath) {
    const std::string file = Write("paths.cpp", R"(bool decide();
void take(int);
struct Members {
    Members(int v) {
        if (v > 0) set = v; else return;
        unset = 2;
    }
    int set;
    int unset;
};
int f() {
    int late;
    if (decide()) late = 1;
    int read;
    take(read);
    return late;
}
)");
    ProcessResult text = Check({file, "--", "-std=c++20"});
    EXPECT_EQ(text.exitCode, 1) << text.err;
    // Each part is searched as one substring, so a warning's notes must follow it in this order,
    // with nothing between them.
    const std::string expected[] = {
        "paths.cpp:8:9: warning: Variable 'Members::set' is uninitialized.",
        "paths.cpp:4:5: note: 'Members::set' is not assigned by this constructor\n"
        "paths.cpp:5:15: note: the assignment to 'Members::set' is skipped when this condition "
        "is false\n"
        "paths.cpp:5:34: note: the constructor returns here with 'Members::set' unassigned\n"
        "paths.cpp:9:9: warning: Variable 'Members::unset'",
        "paths.cpp:12:9: note: 'late' is declared without an initializer\n"
        "paths.cpp:13:9: note: the assignment to 'late' is skipped when this condition is false\n",
        "paths.cpp:14:9: note: 'read' is declared without an initializer\n"
        "paths.cpp:15:10: note: 'read' is read before it is assigned\n",
    };
    for (const std::string& part : expected) {
        EXPECT_NE(text.out.find(part), std::string::npos) << part << "\n" << text.out;
    }
    ProcessResult quiet = Check({"--no-paths", file, "--", "-std=c++20"});
    EXPECT_EQ(quiet.out.find("note:"), std::string::npos) << quiet.out;
    // --no-paths removes only the notes, never a finding.
    EXPECT_EQ(Ids(quiet.out), Ids(text.out));

    ProcessResult sarif = Check({"--format=sarif", file, "--", "-std=c++20"});
    EXPECT_NE(sarif.out.find("\"codeFlows\""), std::string::npos);
    EXPECT_NE(sarif.out.find("\"text\": \"'read' is read before it is assigned\""),
              std::string::npos)
        << sarif.out;
    // --no-paths removes the code flows from SARIF as it removes the notes from text.
    ProcessResult plain = Check({"--format=sarif", "--no-paths", file, "--", "-std=c++20"});
    EXPECT_EQ(plain.out.find("codeFlows"), std::string::npos);
}

TEST_F(CheckCommandTest, SettingsReachTheFrontEndAndStatsAreCounted) {
    // The write through p follows a call of die(): once die() is known never to
    // return, the write is dead and p could be const.
    const std::string file = Write("exits.cpp",
                                   "void die();\n"
                                   "int g(int* p) {\n"
                                   "    if (*p > 0) {\n"
                                   "        die();\n"
                                   "        *p = 1;\n"
                                   "    }\n"
                                   "    return *p;\n"
                                   "}\n");
    // --stats writes its counts to standard error; without ExitFunctions the write through p is
    // live, so p is not reported and the exit code is 0.
    ProcessResult plain = Check({"--stats", "--checks=const", file, "--", "-std=c++20"});
    EXPECT_EQ(plain.exitCode, 0) << plain.out << plain.err;
    for (const char* count :
         {"translation units: 1\n", "functions: 1\n", "nodes: ", "expressions: ", "fallbacks: "}) {
        EXPECT_NE(plain.err.find(count), std::string::npos) << count << "\n" << plain.err;
    }
    ProcessResult exits =
        Check({"--checks=const", "--setting", "ExitFunctions=die", file, "--", "-std=c++20"});
    EXPECT_EQ(ParseText(exits.out), (FindingCounts{{{"exits.cpp", 2, 26400}, 1}}))
        << exits.out << exits.err;
    // A value for one function only is taken without complaint.
    ProcessResult narrow = Check({"--checks=const", "--setting", "[Function=h]:ExitFunctions=die",
                                  file, "--", "-std=c++20"});
    EXPECT_EQ(narrow.exitCode, 0) << narrow.out << narrow.err;
    EXPECT_EQ(narrow.err, "");
    // An unknown setting is named in the error output.
    ProcessResult unknown = Check({"--setting", "NoSuchSetting=1", file, "--", "-std=c++20"});
    EXPECT_NE(unknown.err.find("NoSuchSetting"), std::string::npos) << unknown.err;
    // Members a constructor sets through a helper count, unless turned off.
    const std::string helper = Write("helper.cpp",
                                     "struct Edit {\n"
                                     "    Edit() { Clear(); }\n"
                                     "    void Clear() { n = 0; }\n"
                                     "    int n;\n"
                                     "};\n");
    // Clear() sets n and is credited to the constructor, so 26495 reports nothing.
    ProcessResult credited = Check({"--checks=26495", helper, "--", "-std=c++20"});
    EXPECT_EQ(credited.exitCode, 0) << credited.out << credited.err;
    ProcessResult literal = Check(
        {"--checks=26495", "--setting", "MembersSetByHelpers=false", helper, "--", "-std=c++20"});
    EXPECT_EQ(ParseText(literal.out), (FindingCounts{{{"helper.cpp", 4, 26495}, 1}}))
        << literal.out << literal.err;
}

TEST_F(CheckCommandTest, SuppressionsOfEachFormHideTheirFindings) {
    // Each suppressed line says so; "keep" lines must still report.
    const std::string file = Write("suppressed.cpp", R"(void take(int* p);
int f(int* p, int i) {
    int a[4] = {};
    int s = *(p + 1);  // NOLINT
    s += *(p + 2);  // NOLINT(26481)
    s += *(p + 3);  // NOLINT(bounds.1, type.5)
    s += *(p + 4);  // NOLINT(26482) keep
    // NOLINTNEXTLINE(bounds)
    s += *(p + 5);
    s += *(p + 6);  // keep
    // NOLINTBEGIN(bounds.2)
    s += a[i];
    s += a[i + 1];
    // NOLINTEND(bounds.2)
    s += a[i + 2];  // keep
#pragma warning(push)
#pragma warning(disable: 26485 26481)
    take(a);
    s += *(p + 7);
#pragma warning(pop)
    take(a);  // keep
#pragma warning(suppress: 26482)
    s += a[i + 3];
    s += a[i + 4];  // keep
    return s;
}
)");
    ProcessResult result = Check({file, "--", "-std=c++20"});
    ASSERT_EQ(result.exitCode, 1) << result.err;
    std::set<int> lines;
    for (const auto& [key, count] : ParseText(result.out)) {
        lines.insert(std::get<1>(key));
    }
    EXPECT_EQ(lines, (std::set<int>{7, 10, 15, 21, 24})) << result.out;
}

TEST_F(CheckCommandTest, ExitCodesTellCleanFindingsAndFailures) {
    const std::string clean = Write("clean.cpp", "int twice(int v) { return v * 2; }\n");
    const std::string dirty = Write("dirty.cpp", "int at(int* p) { return *(p + 1); }\n");
    const std::string broken = Write("broken.cpp", "int broken( { return; }\n");

    ProcessResult result = Check({clean, "--", "-std=c++20"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, "");
    result = Check({clean, dirty, "--", "-std=c++20"});
    EXPECT_EQ(result.exitCode, 1) << result.err;
    EXPECT_NE(result.out.find("dirty.cpp:1:"), std::string::npos);
    // A unit that does not compile: its errors, the other units still checked.
    result = Check({broken, dirty, "--", "-std=c++20"});
    // A failed unit makes the exit code 2 even though another unit has findings; those findings
    // still reach standard output.
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_NE(result.err.find("broken.cpp:1:"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("broken.cpp: error: the translation unit did not compile"),
              std::string::npos)
        << result.err;
    EXPECT_NE(result.out.find("dirty.cpp:1:"), std::string::npos) << result.out;
    // A file that does not exist also gives exit code 2 without stopping the other units.
    result = Check({"missing.cpp", dirty, "--", "-std=c++20"});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_NE(result.err.find("missing.cpp"), std::string::npos) << result.err;
    EXPECT_NE(result.out.find("dirty.cpp:1:"), std::string::npos);
    // Malformed databases: one line naming the file.
    for (const std::string& database :
         {std::string("[ { \"directory\": 5 "), std::string(100000, '[') + std::string(100000, ']'),
          std::string("{}")}) {
        Write("db/compile_commands.json", database);
        result = Check({"-p", "db"});
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_NE(result.err.find("compile_commands.json"), std::string::npos) << result.err;
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    }
    for (std::vector<std::string> usage :
         {std::vector<std::string>{"--format=xml", clean, "--", "-std=c++20"},
          {"--no-such-option", clean},
          {"-j", "0", clean, "--"},
          {"--header-filter=(", clean, "--"},
          {"--baseline=nothing.sarif", clean, "--"},
          {}}) {
        result = Check(usage);
        EXPECT_EQ(result.exitCode, 2) << result.out;
        EXPECT_FALSE(result.err.empty());
    }
}

TEST_F(CheckCommandTest, UnitsCompiledAsCAreSkippedUnlessAskedFor) {
    const std::string c = Write("plain.c", "int at(int* p) { return *(p + 1); }\n");
    const std::string cxx = Write("plain.cpp", "int at(int* p) { return *(p + 1); }\n");
    // Both units get -std=c11; the C unit is skipped with one note, and the C++ unit fails to
    // compile under that flag.
    ProcessResult result = Check({c, cxx, "--", "-std=c11"});
    // The C unit is named once; the C++ unit is checked (and -std=c11 is
    // wrong for it, so it does not compile).
    EXPECT_NE(result.err.find("plain.c: note: skipped, compiled as C (--c-units checks it)"),
              std::string::npos)
        << result.err;
    EXPECT_EQ(result.out.find("plain.c:"), std::string::npos) << result.out;
    // --c-units checks the C unit; its finding gives exit code 1.
    result = Check({"--c-units", c, "--", "-std=c11"});
    EXPECT_EQ(result.exitCode, 1) << result.err;
    EXPECT_NE(result.out.find("plain.c:1:"), std::string::npos) << result.out;
    // The language as the build gives it: "-x c" makes a C unit of any file,
    // "-x c++" a C++ unit of a ".c" file.
    Write("db/compile_commands.json",
          "[{\"directory\": \".\", \"file\": \"../plain.cpp\",\n"
          "  \"arguments\": [\"cc\", \"-x\", \"c\", \"-c\", \"../plain.cpp\"]},\n"
          " {\"directory\": \".\", \"file\": \"../plain.c\",\n"
          "  \"arguments\": [\"cc\", \"-xc++\", \"-c\", \"../plain.c\"]}]\n");
    result = Check({"-p", "db"});
    EXPECT_EQ(result.exitCode, 1) << result.err;
    EXPECT_NE(result.err.find("plain.cpp: note: skipped, compiled as C"), std::string::npos)
        << result.err;
    EXPECT_NE(result.out.find("plain.c:1:"), std::string::npos) << result.out;
    EXPECT_EQ(result.out.find("plain.cpp:"), std::string::npos) << result.out;
}

TEST_F(CheckCommandTest, HeaderFilterAndCompilationDatabase) {
    Write("proj/include/util.h", "inline int head(int* p) { return *(p + 1); }\n");
    Write("proj/src/main.cpp",
          "#include \"util.h\"\nint body(int* p) { return head(p) + *(p + 2); }\n");
    Write(
        "proj/compile_commands.json",
        "[{\"directory\": \".\", \"file\": \"src/main.cpp\",\n"
        "  \"arguments\": [\"c++\", \"-std=c++20\", \"-Iinclude\", \"-c\", \"src/main.cpp\"]}]\n");
    // Without --header-filter the header's finding is hidden; paths are reported relative to the
    // working directory, as "proj/src/main.cpp".
    ProcessResult result = Check({"-p", "proj"});
    ASSERT_EQ(result.exitCode, 1) << result.err;
    EXPECT_EQ(result.out.find("util.h"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("proj/src/main.cpp:2:"), std::string::npos) << result.out;
    // The filter is a regular expression matched within the header's path.
    result = Check({"-p", "proj", "--header-filter=include/"});
    EXPECT_NE(result.out.find("proj/include/util.h:1:"), std::string::npos) << result.out;
    result = Check({"-p", "proj", "--header-filter=nomatch"});
    EXPECT_EQ(result.out.find("util.h"), std::string::npos) << result.out;
    // Files named with -p restrict the run to their entries.
    Write("proj/src/other.cpp", "int other(int* p) { return *(p + 3); }\n");
    Write(
        "proj/compile_commands.json",
        "[{\"directory\": \".\", \"file\": \"src/main.cpp\",\n"
        "  \"arguments\": [\"c++\", \"-std=c++20\", \"-Iinclude\", \"-c\", \"src/main.cpp\"]},\n"
        " {\"directory\": \"src\", \"file\": \"other.cpp\", \"command\": \"c++ -c other.cpp\"}]\n");
    result = Check({"-p", "proj"});
    EXPECT_NE(result.out.find("proj/src/other.cpp:1:"), std::string::npos) << result.out;
    // A file named after -p limits the run to that entry of the database.
    result = Check({"-p", "proj", "proj/src/other.cpp"});
    EXPECT_EQ(result.exitCode, 1) << result.err;
    EXPECT_EQ(result.out.find("main.cpp"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("proj/src/other.cpp:1:"), std::string::npos) << result.out;
}

TEST_F(CheckCommandTest, SystemHeadersAreAnalysedOnlyOnRequest) {
    const std::string file =
        Write("uses_vector.cpp",
              "#include <vector>\n"
              "int first(std::vector<int>& v) { return v.empty() ? 0 : v[0]; }\n");
    // With the filter matching everything but no --system-headers, only the one user function is
    // counted.
    ProcessResult user = Check({"--stats", "--header-filter=.*", file, "--", "-std=c++20"});
    EXPECT_EQ(user.exitCode, 0) << user.out << user.err;
    EXPECT_NE(user.err.find("functions: 1\n"), std::string::npos) << user.err;
    ProcessResult system =
        Check({"--stats", "--system-headers", "--header-filter=.*", file, "--", "-std=c++20"});
    EXPECT_EQ(system.exitCode, 1) << system.err;
    // The test expects a finding in a standard header, whose path contains "/c++/".
    EXPECT_NE(system.out.find("/c++/"), std::string::npos) << system.out;
    EXPECT_EQ(system.err.find("functions: 1\n"), std::string::npos) << system.err;
    // Without a header filter only the main file reports, though more is analysed.
    ProcessResult mainOnly = Check({"--system-headers", file, "--", "-std=c++20"});
    EXPECT_EQ(mainOnly.exitCode, 0) << mainOnly.out;
}

TEST_F(CheckCommandTest, BaselineHidesOldFindingsAndShowsNewOnes) {
    const std::string file = Write("code.cpp",
                                   "int f(int* p, int i) {\n"
                                   "    int a[4] = {};\n"
                                   "    return *(p + 1) + a[i];\n"
                                   "}\n");
    // The first run's SARIF log becomes the baseline for the next runs.
    ProcessResult first = Check({"--format=sarif", "--output=old.sarif", file, "--", "-std=c++20"});
    ASSERT_EQ(first.exitCode, 1) << first.err;
    // The old findings move down two lines; one new finding arrives.
    Write("code.cpp",
          "// moved\n\n"
          "int f(int* p, int i) {\n"
          "    int a[4] = {};\n"
          "    return *(p + 1) + a[i];\n"
          "}\n"
          "int g(int* q) { return *(q - 1); }\n");
    ProcessResult second = Check({"--baseline=old.sarif", file, "--", "-std=c++20"});
    EXPECT_EQ(second.exitCode, 1) << second.err;
    EXPECT_EQ(ParseText(second.out), (FindingCounts{{{"code.cpp", 7, 26481}, 1}})) << second.out;
    Write("code.cpp",
          "int f(int* p, int i) {\n"
          "    int a[4] = {};\n"
          "    return *(p + 1) + a[i];\n"
          "}\n");
    // Back to the old text: every finding is in the baseline, so exit code 0.
    EXPECT_EQ(Check({"--baseline=old.sarif", file, "--", "-std=c++20"}).exitCode, 0);

    // An unterminated baseline and one nested 100000 levels deep are each refused with exit code
    // 2, naming the file.
    Write("bad.sarif", "{\"version\": \"2.1.0\", \"runs\": [");
    ProcessResult bad = Check({"--baseline=bad.sarif", file, "--", "-std=c++20"});
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_NE(bad.err.find("bad.sarif"), std::string::npos) << bad.err;
    Write("deep.sarif", std::string(100000, '[') + std::string(100000, ']'));
    ProcessResult deep = Check({"--baseline=deep.sarif", file, "--", "-std=c++20"});
    EXPECT_EQ(deep.exitCode, 2);
    EXPECT_NE(deep.err.find("deep.sarif"), std::string::npos) << deep.err;
}

TEST_F(CheckCommandTest, IrCacheGivesTheSameFindingsAndRebuildsACorruptEntry) {
    constexpr const char* kUnit = R"(void take(int* p);
bool decide();
int f(int* p, int i) {
    int a[4] = {};
    int late;
    if (decide()) late = 1;
    take(a);
#pragma warning(suppress: 26482)
    return *(p + 1) + a[i] + a[4] + a[i + 1] + late;
}
)";
    const std::string file = Write("every.cpp", kUnit);
    const std::vector<std::string> arguments = {"--ir-cache=cache", file, "--", "-std=c++20"};
    ProcessResult fresh = Check(arguments);
    ASSERT_EQ(fresh.exitCode, 1) << fresh.err;
    EXPECT_EQ(fresh.err, "");
    EXPECT_EQ(Ids(fresh.out), (std::set<int>{26481, 26483, 26485, 26494})) << fresh.out;
    std::vector<fs::path> entries = CacheEntries();
    // One unit makes one IR entry.
    ASSERT_EQ(entries.size(), 1u);
    ProcessResult cached = Check(arguments);
    EXPECT_EQ(cached.exitCode, 1);
    EXPECT_EQ(cached.out, fresh.out);
    EXPECT_EQ(cached.err, "");

    // Damage in every part of the entry (the envelope's magic, version, key
    // length, payload length, checksum and key, then the payload's first,
    // middle and last byte) and cut-off entries: each is reported once,
    // rebuilt and rewritten, with the cold run's findings and a SARIF log on
    // standard output that is the cold run's. (IrCacheTest loops over every
    // position in process.)
    std::vector<std::string> sarif = arguments;
    sarif.insert(sarif.begin(), "--format=sarif");
    ProcessResult coldSarif = Check({"--format=sarif", file, "--", "-std=c++20"});
    ASSERT_EQ(coldSarif.exitCode, 1) << coldSarif.err;
    const std::string stored = Read(entries[0]);
    // Where the payload starts: a 32-byte envelope header, then a key as long as the entry's file
    // stem.
    const std::size_t payload = 32 + entries[0].stem().string().size();
    // Keeps the middle and last-byte damages inside the payload and apart from the header damages.
    ASSERT_GT(stored.size(), payload + 64);
    struct Damage {
        std::size_t at;
        std::size_t cut;  // the size the entry is cut to; 0: not cut
    } damages[] = {
        {0, 0},
        {8, 0},
        {12, 0},
        {16, 0},
        {24, 0},
        {32, 0},
        {payload, 0},
        {stored.size() / 2, 0},
        {stored.size() - 1, 0},
        {0, 16},
        {0, payload},
        {0, stored.size() - 1},
    };
    for (const Damage& damage : damages) {
        std::string bytes = stored;
        if (damage.cut != 0) {
            bytes.resize(damage.cut);
        } else {
            // XOR with 0x20 flips one bit, so the damaged byte always differs from the stored one.
            bytes[damage.at] = static_cast<char>(bytes[damage.at] ^ 0x20);
        }
        // Truncating the file first means a cut entry is shorter, not padded with old bytes.
        std::ofstream(entries[0], std::ios::binary | std::ios::trunc) << bytes;
        ProcessResult corrupt = Check(sarif);
        const std::string what =
            "byte " + std::to_string(damage.at) + " cut " + std::to_string(damage.cut);
        EXPECT_EQ(corrupt.exitCode, 1) << what << corrupt.err;
        EXPECT_EQ(corrupt.out, coldSarif.out) << what;
        EXPECT_NE(corrupt.err.find("corrupt cache entry '"), std::string::npos) << corrupt.err;
        EXPECT_NE(corrupt.err.find(entries[0].filename().string()), std::string::npos);
        EXPECT_EQ(std::count(corrupt.err.begin(), corrupt.err.end(), '\n'), 1) << corrupt.err;
        // The rewritten entry must equal the first one byte for byte.
        EXPECT_EQ(Read(entries[0]), stored) << what << ": not rewritten";
    }
    ProcessResult rebuilt = Check(arguments);
    EXPECT_EQ(rebuilt.err, "");
    EXPECT_EQ(rebuilt.out, fresh.out);
    // A changed source is another entry.
    Write("every.cpp", std::string(kUnit) + "int extra(int* p) { return *(p + 9); }\n");
    ProcessResult changed = Check(arguments);
    EXPECT_NE(changed.out, fresh.out);
    EXPECT_EQ(CacheEntries().size(), 2u);
}

TEST_F(CheckCommandTest, ProcessesSharingOneCacheDirectoryGiveTheColdFindings) {
    const std::string first =
        Write("first.cpp", "int f(int* p, int i) { int a[4] = {}; return *(p + 1) + a[i]; }\n");
    const std::string second =
        Write("second.cpp", "void g(int* p) { int b[2] = {}; p = b; *(p + 1) = 0; }\n");
    ProcessResult cold = Check({first, second, "--", "-std=c++20"});
    ASSERT_EQ(cold.exitCode, 1) << cold.err;
    // Rounds alternate between a size that keeps every entry and one that
    // evicts them all after each run, so entries vanish under the readers.
    for (const char* size : {"2G", "1", "2G", "1", "2G"}) {
        auto run = [&] {
            return Check({"--ir-cache=cache", std::string("--ir-cache-size=") + size, first, second,
                          "--", "-std=c++20"});
        };
        // Two processes run at once on the same cache directory.
        std::future<ProcessResult> one = std::async(std::launch::async, run);
        std::future<ProcessResult> two = std::async(std::launch::async, run);
        for (const ProcessResult& result : {one.get(), two.get()}) {
            EXPECT_EQ(result.exitCode, cold.exitCode) << size << result.err;
            EXPECT_EQ(result.out, cold.out) << size;
            // Neither a missing nor a half-written entry may show in the error output.
            EXPECT_EQ(result.err, "") << size;
        }
    }
    ProcessResult badSize = Check({"--ir-cache=cache", "--ir-cache-size=lots", first, "--"});
    EXPECT_EQ(badSize.exitCode, 2);
    EXPECT_NE(badSize.err.find("--ir-cache-size"), std::string::npos) << badSize.err;
    ProcessResult badSetting =
        Check({"--ir-cache=cache", "--setting", "CFGDatabaseSize=lots", first, "--"});
    EXPECT_EQ(badSetting.exitCode, 2);
    EXPECT_NE(badSetting.err.find("CFGDatabaseSize"), std::string::npos) << badSetting.err;
    // The setting limits the directory like the option.
    ProcessResult limited =
        Check({"--ir-cache=cache", "--setting", "CFGDatabaseSize=1", first, "--"});
    EXPECT_EQ(limited.err, "");
    EXPECT_EQ(std::distance(fs::directory_iterator(directory_ / "cache"), fs::directory_iterator()),
              0);
}

TEST_F(CheckCommandTest, AChangedHeaderIsSeenThroughTheDirectKey) {
    Write("include/h.h", "inline int h(int* p) { return *p; }\n");
    const std::string file =
        Write("unit.cpp", "#include \"h.h\"\nint f(int* p) { return h(p) + *(p + 1); }\n");
    const std::vector<std::string> arguments = {
        "--ir-cache=cache", "--header-filter=h\\.h$", file, "--", "-std=c++20", "-Iinclude"};
    ProcessResult cold = Check(arguments);
    ASSERT_EQ(cold.exitCode, 1) << cold.err;
    std::size_t manifests = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(directory_ / "cache")) {
        // Adds 1 for each ".dk" manifest.
        manifests += entry.path().extension() == ".dk";
    }
    EXPECT_EQ(manifests, 1u);
    // The second run, read through the manifest, matches the cold run.
    EXPECT_EQ(Check(arguments).out, cold.out);
    // The header now has a finding of its own: the manifest no longer matches.
    Write("include/h.h", "inline int h(int* p) { return *(p + 2); }\n");
    ProcessResult changed = Check(arguments);
    EXPECT_EQ(changed.err, "");
    EXPECT_NE(changed.out, cold.out);
    EXPECT_NE(changed.out.find("h.h:1:"), std::string::npos) << changed.out;
    std::vector<std::string> fresh = arguments;
    // Drops "--ir-cache=cache", the first argument: an uncached run must match the cached one.
    fresh.erase(fresh.begin());
    EXPECT_EQ(Check(fresh).out, changed.out);
    EXPECT_EQ(Check(arguments).out, changed.out);
}

TEST_F(CheckCommandTest, TheDemoProjectShowsEveryRegisteredRule) {
    // Runs in the source tree, where the demo project's database is found.
    ProcessResult result = RunSentrel({"check", "--quiet", "-p", "examples/demo"}, kSource);
    EXPECT_EQ(result.exitCode, 1) << result.err;
    EXPECT_EQ(Ids(result.out),
              (std::set<int>{26481, 26482, 26483, 26485, 26490, 26491, 26492, 26493, 26494, 26495}))
        << result.out;
}

TEST(CatalogueCommandTest, ListsTheRulesOrTheEmbeddedDocument) {
    ProcessResult text = RunSentrel({"catalogue"});
    ASSERT_EQ(text.exitCode, 0) << text.err;
    // A rule is listed as id, name and tag, then its description and a link on indented lines.
    EXPECT_NE(text.out.find("26482  NO_DYNAMIC_ARRAY_INDEXING  [bounds.2]\n    Only index into "
                            "arrays using constant expressions. (bounds.2)\n    http"),
              std::string::npos)
        << text.out;
    EXPECT_NE(text.out.find("26400  PARAM_COULD_BE_CONST  [const]"), std::string::npos);
    ProcessResult xml = RunSentrel({"catalogue", "--xml"});
    ASSERT_EQ(xml.exitCode, 0);
    // rfind with position 0 tests that the output begins with CRLF and the XML declaration.
    EXPECT_EQ(xml.out.rfind("\r\n<?xml version='1.0'?>\r\n", 0), 0u);
    EXPECT_NE(xml.out.find("<DefectDef guid="), std::string::npos);
    // catalogue takes no file, and a plugin that cannot be loaded fails it with exit code 2.
    EXPECT_EQ(RunSentrel({"catalogue", "file.cpp"}).exitCode, 2);
    EXPECT_EQ(RunSentrel({"catalogue", "--plugin=/no/such/plugin.so"}).exitCode, 2);
}

}  // namespace
}  // namespace Qor::Sentrel
