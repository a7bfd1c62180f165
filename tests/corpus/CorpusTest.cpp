// The annotated corpus: each file under tests/corpus/ is lowered by the front
// end and checked by the plug-in's registered extensions through the host
// layer. A line's expected findings are written on it as "// expect: ID ID";
// every finding must be expected and every expected finding must appear.
// The host's own filter decides what is reported (nothing at compiler-generated
// nodes or outside the file).
//
// Files named "const_*.cpp" are checked by the const and annotation checker
// alone, through the host's path analysis; a first line "// settings: A=B"
// applies those settings while the file is checked.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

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

const std::filesystem::path kCorpus = std::filesystem::path(SENTREL_SOURCE_DIR) / "tests/corpus";

using Findings = std::map<std::pair<std::uint64_t, int>, int>;  // (line, id) -> count

Findings ExpectedFindings(const std::filesystem::path& file) {
    Findings expected;
    std::ifstream in(file);
    std::string line;
    const std::string marker = "// expect:";
    for (std::uint64_t number = 1; std::getline(in, line); ++number) {
        if (std::size_t at = line.find(marker); at != std::string::npos) {
            std::istringstream ids(line.substr(at + marker.size()));
            int id = 0;
            while (ids >> id) {
                ++expected[{number, id}];
            }
        }
    }
    return expected;
}

std::string Describe(const Findings& findings) {
    std::ostringstream out;
    for (const auto& [key, count] : findings) {
        for (int i = 0; i < count; ++i) {
            out << " line " << key.first << ": " << key.second << ";";
        }
    }
    return out.str();
}

class CorpusTest : public ::testing::TestWithParam<std::string> {
protected:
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
    ASSERT_NE(registry_, nullptr);
    std::filesystem::path file = kCorpus / GetParam();
    std::string path = std::filesystem::canonical(file).string();
    FrontEnd::CompileCommand command{kCorpus.string(), path, {"clang++", "-std=c++20", path}};
    Findings actual;
    std::vector<std::string> messages;
    Host::DefectFilter filter;
    filter.isReportedFile = [&](std::string_view reported) { return reported == path; };
    Host::DropCounts dropped;
    const bool constOnly = GetParam().rfind("const_", 0) == 0;
    struct RestoredSettings {
        Configuration::SettingsSnapshot saved;
        ~RestoredSettings() { saved.Restore(); }
    } restored;
    for (const std::string& setting : FileSettings(file)) {
        Configuration::ProcessSwitch(setting, true);
    }
    auto sink = [&](IR::Cfg& cfg) {
        Host::DefectCollector collector;
        Host::FormalAnnotationSource annotations(cfg);
        if (constOnly) {
            Host::RunPathAnalysis(*constChecker_, cfg, collector, &annotations);
        } else {
            Host::RunExtensions(*registry_, collector, cfg, &annotations);
        }
        std::vector<Host::Finding> findings;
        Host::FilterDefects(collector.GetDefects(), filter, findings, dropped);
        for (const Host::Finding& finding : findings) {
            ++actual[{finding.line, finding.id}];
            messages.push_back("line " + std::to_string(finding.line) + ": " +
                               std::to_string(finding.id) + " " + finding.message + " [" +
                               std::string(cfg.GetFunctionName()) + "]");
        }
    };
    FrontEnd::TranslationUnitResult result =
        FrontEnd::LowerTranslationUnit(command, FrontEnd::FrontEndOptions(), sink);
    ASSERT_TRUE(result.parsed && !result.hadErrors)
        << (result.diagnostics.empty() ? "" : result.diagnostics.front());

    Findings expected = ExpectedFindings(file);
    Findings missing;
    Findings unexpected;
    for (const auto& [key, count] : expected) {
        int found = actual.count(key) != 0 ? actual.at(key) : 0;
        if (found < count) {
            missing[key] = count - found;
        }
    }
    for (const auto& [key, count] : actual) {
        int wanted = expected.count(key) != 0 ? expected.at(key) : 0;
        if (count > wanted) {
            unexpected[key] = count - wanted;
        }
    }
    std::string all;
    for (const std::string& message : messages) {
        all += "\n  " + message;
    }
    EXPECT_TRUE(missing.empty()) << GetParam() << " missing:" << Describe(missing) << all;
    EXPECT_TRUE(unexpected.empty()) << GetParam() << " unexpected:" << Describe(unexpected) << all;
}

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
                             std::string name = info.param.substr(0, info.param.find('.'));
                             return name;
                         });

}  // namespace
}  // namespace Qor
