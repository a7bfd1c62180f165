// The annotated corpus: each file under tests/corpus/ is lowered by the front
// end and checked by the plug-in's registered extensions through the host
// layer. A line's expected findings are written on it as "// expect: ID ID";
// "ID@COLUMN" also states the column the finding names. Every finding must be
// expected and every expected finding must appear. The host's own filter and
// merge decide what is reported (nothing at compiler-generated nodes or
// outside the file, one finding per place).
//
// Files named "const_*.cpp" are checked by the const and annotation checker
// alone, through the host's path analysis; a first line "// settings: A=B"
// applies those settings while the file is checked.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <tuple>

#include "cfg/cfg/Cfg.h"
#include "cfg/configuration/CommandLine.h"
#include "cfg/configuration/SettingsSnapshot.h"
#include "frontend/FrontEnd.h"
#include "host/DefectCollector.h"
#include "host/FormalAnnotationSource.h"
#include "host/FunctionRunner.h"
#include "host/HostRegistry.h"
#include "host/PluginLibrary.h"
#include "host/findings/DefectFilter.h"
#include "host/findings/Finding.h"
#include "host/paths/ConstSettings.h"
#include "host/paths/FoundationExtension.h"
#include "host/paths/PathDriver.h"
#include "qorx/AnalysisContainer.h"

namespace Qor {
namespace {

// The corpus directory is both where the test files are listed and the working directory given to
// each compile command.
const std::filesystem::path kCorpus = std::filesystem::path(SENTREL_SOURCE_DIR) / "tests/corpus";

// (line, id, column) -> count; column 0 in an expectation: any column.
using Findings = std::map<std::tuple<std::uint64_t, int, std::uint64_t>, int>;

Findings ExpectedFindings(const std::filesystem::path& file) {
    Findings expected;
    std::ifstream in(file);
    std::string line;
    const std::string marker = "// expect:";
    for (std::uint64_t number = 1; std::getline(in, line); ++number) {
        if (std::size_t at = line.find(marker); at != std::string::npos) {
            std::istringstream words(line.substr(at + marker.size()));
            std::string word;
            while (words >> word && std::isdigit(static_cast<unsigned char>(word[0])) != 0) {
                const std::size_t sign = word.find('@');
                const int id = std::stoi(word.substr(0, sign));
                const std::uint64_t column =
                    sign == std::string::npos ? 0 : std::stoull(word.substr(sign + 1));
                ++expected[{number, id, column}];
            }
        }
    }
    return expected;
}

std::string Describe(const Findings& findings) {
    std::ostringstream out;
    for (const auto& [key, count] : findings) {
        for (int i = 0; i < count; ++i) {
            out << " line " << std::get<0>(key);
            if (std::get<2>(key) != 0) {
                out << ":" << std::get<2>(key);
            }
            out << ": " << std::get<1>(key) << ";";
        }
    }
    return out.str();
}

// Takes up to `count` findings of (line, id) from `actual`: at `column`, or at
// any column when it is 0. Returns how many were missing.
int Take(Findings& actual, std::uint64_t line, int id, std::uint64_t column, int count) {
    // The map is ordered by (line, id, column), so a lower bound at column 0 lands on the first
    // entry for this line and id. The loop ends once it leaves them. For example, with actual
    // {(5,26481,7):2}, Take(actual,5,26481,0,3) uses both, erases the entry and returns 1.
    for (auto it = actual.lower_bound({line, id, 0}); count > 0 && it != actual.end() &&
                                                      std::get<0>(it->first) == line &&
                                                      std::get<1>(it->first) == id;) {
        if (column != 0 && std::get<2>(it->first) != column) {
            ++it;
            continue;
        }
        const int taken = std::min(count, it->second);
        count -= taken;
        it->second -= taken;
        // Spent entries are erased, so after matching, whatever is left in actual is exactly what
        // no expectation claimed.
        it = it->second == 0 ? actual.erase(it) : std::next(it);
    }
    return count;
}

// The fixture runs once per corpus file name, and all files share the plug-in, registry and const
// checker held in its statics.
class CorpusTest : public ::testing::TestWithParam<std::string> {
protected:
    // The order matters: the extensions can only be registered after the container is taken from
    // the loaded plug-in. A failing ASSERT returns early and leaves the later statics null, which
    // TearDownTestSuite and the test's first ASSERT allow for.
    static void SetUpTestSuite() {
        std::string error;
        plugin_ = Host::PluginLibrary::Load(OMBRIX_PATH, error).release();
        ASSERT_NE(plugin_, nullptr) << error;
        container_ = plugin_->GetAnalysisContainer();
        ASSERT_NE(container_, nullptr);
        registry_ = new Host::HostRegistry();
        container_->RegisterExtensions(*registry_);
        constChecker_ = Host::CreateFoundationExtension(*plugin_, error).release();
        ASSERT_NE(constChecker_, nullptr) << error;
        Host::EnsureConstSettings();
    }
    // The const checker is deleted and the extensions unregistered before the registry goes. The
    // plug-in is deleted last, and the container taken from it is not deleted here.
    static void TearDownTestSuite() {
        delete constChecker_;
        constChecker_ = nullptr;
        if (container_ != nullptr) {
            container_->UnregisterExtensions(*registry_);
        }
        delete registry_;
        delete plugin_;
        registry_ = nullptr;
        plugin_ = nullptr;
        container_ = nullptr;
    }

    static Host::PluginLibrary* plugin_;
    static Qorx::AnalysisContainer* container_;
    static Host::HostRegistry* registry_;
    static Qorx::QorXtension* constChecker_;
};

Host::PluginLibrary* CorpusTest::plugin_ = nullptr;
Qorx::AnalysisContainer* CorpusTest::container_ = nullptr;
Host::HostRegistry* CorpusTest::registry_ = nullptr;
Qorx::QorXtension* CorpusTest::constChecker_ = nullptr;

// The "// settings: A=B C=D" of a file's first line.
std::vector<std::string> FileSettings(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    const std::string marker = "// settings:";
    std::vector<std::string> settings;
    if (line.rfind(marker, 0) == 0) {
        std::istringstream words(line.substr(marker.size()));
        for (std::string setting; words >> setting;) {
            settings.push_back(setting);
        }
    }
    return settings;
}

TEST_P(CorpusTest, FindingsMatchTheMarkers) {
    // This is null if the suite setup failed.
    ASSERT_NE(registry_, nullptr);
    std::filesystem::path file = kCorpus / GetParam();
    // The canonical path is used both as the compile input and as the only file whose findings the
    // filter keeps, so the two must be spelled the same way.
    std::string path = std::filesystem::canonical(file).string();
    FrontEnd::CompileCommand command{kCorpus.string(), path, {"clang++", "-std=c++20", path}};
    std::vector<std::vector<Host::Finding>> groups;
    std::vector<std::string> functions;
    Host::DefectFilter filter;
    filter.isReportedFile = [&](std::string_view reported) { return reported == path; };
    Host::DropCounts dropped;
    const bool constOnly = GetParam().rfind("const_", 0) == 0;
    // The snapshot is declared before any setting is applied. Its destructor runs on every exit,
    // including an ASSERT's early return, so one file's settings never carry over to the next
    // file.
    struct RestoredSettings {
        Configuration::SettingsSnapshot saved;
        ~RestoredSettings() { saved.Restore(); }
    } restored;
    for (const std::string& setting : FileSettings(file)) {
        Configuration::ProcessSwitch(setting, true);
    }
    // The sink is called once per lowered function. Each call appends one group and one function
    // name, so groups[i] belongs to functions[i].
    auto sink = [&](IR::Cfg& cfg) {
        Host::DefectCollector collector;
        Host::FormalAnnotationSource annotations(cfg);
        if (constOnly) {
            Host::RunPathAnalysis(*constChecker_, cfg, collector, &annotations);
        } else {
            Host::RunExtensions(*registry_, collector, cfg, &annotations);
        }
        // The filtered findings are written into the new group. The drop counts build up across
        // functions and are not checked.
        Host::FilterDefects(collector.GetDefects(), filter, groups.emplace_back(), dropped);
        functions.emplace_back(cfg.GetFunctionName());
    };
    FrontEnd::TranslationUnitResult result =
        FrontEnd::LowerTranslationUnit(command, FrontEnd::FrontEndOptions(), sink);
    ASSERT_TRUE(result.parsed && !result.hadErrors)
        << (result.diagnostics.empty() ? "" : result.diagnostics.front());
    Findings actual;
    std::vector<std::string> messages;
    // These messages list every unmerged finding with its function and are used only in the
    // failure output. The comparison uses the merged findings instead.
    for (std::size_t i = 0; i < groups.size(); ++i) {
        for (const Host::Finding& finding : groups[i]) {
            messages.push_back("line " + std::to_string(finding.line) + ":" +
                               std::to_string(finding.column) + ": " + std::to_string(finding.id) +
                               " " + finding.message + " [" + functions[i] + "]");
        }
    }
    for (const Host::Finding& finding : Host::MergeFunctionFindings(groups)) {
        ++actual[{finding.line, finding.id, finding.column}];
    }

    const Findings expected = ExpectedFindings(file);
    Findings missing;
    // Findings with a stated column are matched first.
    for (bool columns : {true, false}) {
        for (const auto& [key, count] : expected) {
            const auto& [line, id, column] = key;
            if ((column != 0) == columns) {
                if (int left = Take(actual, line, id, column, count); left > 0) {
                    missing[key] = left;
                }
            }
        }
    }
    // What Take left behind was matched by no expectation.
    const Findings& unexpected = actual;
    std::string all;
    for (const std::string& message : messages) {
        all += "\n  " + message;
    }
    EXPECT_TRUE(missing.empty()) << GetParam() << " missing:" << Describe(missing) << all;
    EXPECT_TRUE(unexpected.empty()) << GetParam() << " unexpected:" << Describe(unexpected) << all;
}

// Only .cpp files directly in the corpus directory are listed, and the list is sorted so the test
// order is stable.
std::vector<std::string> CorpusFiles() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(kCorpus)) {
        if (entry.path().extension() == ".cpp" && entry.path().filename() != "CorpusTest.cpp") {
            names.push_back(entry.path().filename().string());
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

INSTANTIATE_TEST_SUITE_P(Corpus, CorpusTest, ::testing::ValuesIn(CorpusFiles()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             // The test name is the file name up to its first dot, so
                             // "const_literal.cpp" becomes "const_literal". Two files with the
                             // same text before the first dot would give the same name.
                             std::string name = info.param.substr(0, info.param.find('.'));
                             return name;
                         });

}  // namespace
}  // namespace Qor
