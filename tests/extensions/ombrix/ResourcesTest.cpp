// The catalogue and string table embedded in the real library, read back
// through the host.
#include <gtest/gtest.h>

#include <cstddef>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "PluginUnderTest.h"
#include "host/DefectCatalogue.h"
#include "host/Resources.h"
#include "qorx/ResourceFormat.h"
#include "utility/WideString.h"

namespace Qor::Ombrix::Testing {
namespace {

namespace Format = Qorx::ResourceFormat;
// Every lookup uses this language. Tests pass a different language id to show that lookups by
// language miss.
constexpr std::uint32_t kEnglish = Format::kLanguageEnglishUnitedStates;

// Binary mode keeps CRLF bytes unchanged. A file that cannot be opened records a failure and reads
// as an empty string.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in) << path;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class ResourcesTest : public PluginUnderTest {
protected:
    // Copies the embedded catalogue into a string for byte comparison, or gives an empty string
    // when the resource is not found.
    std::string CatalogueBytes() {
        auto bytes = Host::FindResource(plugin_->GetHandle(), Format::kDefectDefsType,
                                        Format::kDefectDefsId, kEnglish);
        EXPECT_TRUE(bytes.has_value());
        return bytes ? std::string(reinterpret_cast<const char*>(bytes->data()), bytes->size())
                     : std::string();
    }
};

// The embedded resource must equal the golden file exactly. The loop then requires every LF to
// follow a CR and every CR to precede an LF.
TEST_F(ResourcesTest, CatalogueIsByteIdenticalToTheGoldenFile) {
    const std::string golden = ReadFile(OMBRIX_GOLDEN_DIR "/DefectDefs.xml");
    const std::string embedded = CatalogueBytes();
    EXPECT_EQ(embedded, golden);

    // The golden file's own form: no byte-order mark, an empty first line, the
    // declaration, CRLF line ends throughout.
    ASSERT_TRUE(golden.starts_with("\r\n<?xml version='1.0'?>\r\n<DefectDefs>\r\n"));
    EXPECT_TRUE(golden.ends_with("</DefectDefs>\r\n"));
    for (std::size_t i = 0; i < golden.size(); ++i) {
        if (golden[i] == '\n') {
            ASSERT_TRUE(i > 0 && golden[i - 1] == '\r') << "bare LF at byte " << i;
        }
        if (golden[i] == '\r') {
            ASSERT_TRUE(i + 1 < golden.size() && golden[i + 1] == '\n') << "bare CR at " << i;
        }
    }
}

// Checks the group fields and then each defect in catalogue order against the table below.
TEST_F(ResourcesTest, CatalogueEntries) {
    std::string error;
    auto catalogue = Host::ReadDefectCatalogue(*plugin_, error);
    ASSERT_TRUE(catalogue.has_value()) << error;
    EXPECT_EQ(catalogue->groupGuid, "925427E0-CDC2-4F25-AC4A-91B192AF38FD");
    EXPECT_EQ(catalogue->groupId, 26400);
    EXPECT_EQ(catalogue->groupName, "ConstFinder");
    EXPECT_EQ(catalogue->display, "Finds parameters which could become const.");
    EXPECT_EQ(catalogue->doc,
              "A collection of checks for changes that could be made to parameters to make code "
              "safer and easier to optimize.");
    EXPECT_EQ(catalogue->ownerUrl, "https://sentrel.dev");
    EXPECT_TRUE(catalogue->ownerContact.ends_with("@sentrel.dev"));

    // id, name, help link number (0: none, 1: the owner address).
    struct Row {
        int id;
        const char* name;
        int link;
    };
    const Row rows[] = {
        {26400, "PARAM_COULD_BE_CONST", 1},
        {26401, "IN_PARAM_COULD_BE_CONST", 0},
        {26402, "INOUT_PARAM_COULD_BE_CONST", 0},
        {26403, "OUT_PARAM_COULD_BE_CONST", 0},
        {26404, "MEMFUN_COULD_BE_CONST", 0},
        {26410, "IN_PARAM_NON_CONST", 0},
        {26450, "BY_VALUE_PARAM_HAS_IN_ANNO", 0},
        {26451, "PTR_PARAM_COULD_BE_REF", 0},
        {26452, "CONST_PTR_PARAM_HAS_IN_ANNO", 0},
        {26481, "NO_POINTER_ARITHMETIC", 620413},
        {26482, "NO_DYNAMIC_ARRAY_INDEXING", 620414},
        {26483, "STATIC_INDEX_OUT_OF_RANGE", 620414},
        {26484, "NO_UNCHECKED_STD_FUNCTIONS", 620416},
        {26485, "NO_ARRAY_TO_POINTER_DECAY", 620415},
        {26490, "NO_REINTERPRET_CAST", 620417},
        {26491, "NO_STATIC_DOWNCAST", 620418},
        {26492, "NO_CONST_CAST", 620419},
        {26493, "NO_CSTYLE_CAST", 620420},
        {26494, "VAR_USE_BEFORE_INIT", 620421},
        {26495, "MEMBER_UNINIT", 620422},
    };
    ASSERT_EQ(catalogue->defects.size(), std::size(rows));
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const Host::DefectDefinition& defect = catalogue->defects[i];
        EXPECT_EQ(defect.id, rows[i].id);
        EXPECT_EQ(defect.name, rows[i].name);
        // Each defect's guid is expected to be 36 characters long.
        EXPECT_EQ(defect.guid.size(), 36u) << defect.id;
        EXPECT_FALSE(defect.text.empty()) << defect.id;
        // A link of 0 means no help address and 1 means the owner address. Any other number is
        // appended to the help-link form, as HelpAddress does.
        const std::string help = rows[i].link == 0   ? ""
                                 : rows[i].link == 1 ? "https://sentrel.dev"
                                                     : "https://sentrel.dev/fwlink/p/?LinkID=" +
                                                           std::to_string(rows[i].link);
        EXPECT_EQ(defect.helpUrl, help) << defect.id;
    }
    // Defects 26450 and 26452 are expected to share one text.
    EXPECT_EQ(catalogue->Find(26450)->text, catalogue->Find(26452)->text);
    EXPECT_EQ(catalogue->Find(26481)->text,
              "Don't use pointer arithmetic. Use span instead. (bounds.1)");
}

// Scans ids 0 to 32767. Id 100 is the product string, checked separately. Any other id with no
// defect must have no string, and each defect's string is its catalogue text plus a period. For
// 26400 the string ends in "..", so the catalogue text itself ends in one period.
TEST_F(ResourcesTest, StringTableHoldsTheProductAndEveryDefectAndNothingElse) {
    std::string error;
    auto catalogue = Host::ReadDefectCatalogue(*plugin_, error);
    ASSERT_TRUE(catalogue.has_value()) << error;

    void* handle = plugin_->GetHandle();
    EXPECT_EQ(Host::LoadResourceString(handle, 100, kEnglish), Utility::WideString(u"Sentrel"));
    EXPECT_EQ(Host::LoadResourceString(handle, 26400, kEnglish),
              Utility::WideString(u"The parameter could be made const.."));
    for (std::uint32_t id = 0; id < 32768; ++id) {
        auto text = Host::LoadResourceString(handle, id, kEnglish);
        // The lookup happens before id 100 is skipped, so it runs for every id.
        const Host::DefectDefinition* defect = catalogue->Find(static_cast<int>(id));
        if (id == 100) {
            continue;
        }
        if (defect == nullptr) {
            EXPECT_FALSE(text.has_value()) << "unexpected string " << id;
            continue;
        }
        ASSERT_TRUE(text.has_value()) << "missing string " << id;
        EXPECT_EQ(Utility::Utf16ToUtf8(*text), defect->text + ".") << id;
    }
}

// A lookup must match the type name exactly, including case and length, as well as the id and the
// language. A null handle finds nothing. The string table reached through type "STRING" does not
// answer id 1.
TEST_F(ResourcesTest, UnknownTypeIdOrLanguageIsNotFound) {
    void* handle = plugin_->GetHandle();
    EXPECT_TRUE(Host::FindResource(handle, "DEFECTDEFS", 1, kEnglish).has_value());
    EXPECT_FALSE(Host::FindResource(handle, "DEFECTDEFS", 2, kEnglish).has_value());
    EXPECT_FALSE(Host::FindResource(handle, "DEFECTDEFS", 1, 1031).has_value());
    EXPECT_FALSE(Host::FindResource(handle, "defectdefs", 1, kEnglish).has_value());
    EXPECT_FALSE(Host::FindResource(handle, "DEFECTDEF", 1, kEnglish).has_value());
    EXPECT_FALSE(Host::FindResource(handle, "", 1, kEnglish).has_value());
    EXPECT_FALSE(Host::FindResource(handle, "STRING", 1, kEnglish).has_value());
    EXPECT_FALSE(Host::FindResource(nullptr, "DEFECTDEFS", 1, kEnglish).has_value());
    EXPECT_FALSE(Host::LoadResourceString(handle, 26400, 1031).has_value());
}

}  // namespace
}  // namespace Qor::Ombrix::Testing
