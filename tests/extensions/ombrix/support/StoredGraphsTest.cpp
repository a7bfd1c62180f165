// The checker cases written to a unit and read back into fresh managers: both
// checkers report the same on the graphs read back as on the originals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "cfg/storage/UnitFile.h"
#include "tests/extensions/ombrix/bounds/BoundsCases.h"
#include "tests/extensions/ombrix/support/CheckerCases.h"
#include "tests/extensions/ombrix/support/CheckerHost.h"
#include "tests/extensions/ombrix/support/FunctionBuilder.h"
#include "tests/extensions/ombrix/types/CastCases.h"
#include "tests/extensions/ombrix/types/LocalsCases.h"
#include "tests/extensions/ombrix/types/MembersCases.h"
#include "utility/Assert.h"
#include "utility/RukException.h"

namespace Qor::Ombrix::Testing {
namespace {

// A report with its node named by id, which survives storing.
using StoredReport = std::tuple<std::uint64_t, int, std::string>;

// Sorted: reports about several symbols come in the order of the symbols'
// addresses, which differ between the original and the read-back managers.
std::vector<StoredReport> ById(const std::vector<Report>& reports) {
    std::vector<StoredReport> stored;
    for (const Report& report : reports) {
        stored.emplace_back(report.node != nullptr ? report.node->GetId() : UINT64_MAX, report.id,
                            Utility::Utf16ToUtf8(report.message));
    }
    std::sort(stored.begin(), stored.end());
    return stored;
}

TEST(StoredGraphsTest, CheckersReportTheSameOnGraphsReadBackFromAUnit) {
    CheckerHost host;
    ASSERT_TRUE(host.IsReady());
    const std::vector<std::pair<std::string, std::vector<CheckerCase>>> tables = {
        {"bounds traversal", BoundsTraversalCases()},
        {"pointer arithmetic", PointerArithmeticCases()},
        {"indexing", IndexingCases()},
        {"decay", DecayCases()},
        {"cast kinds", CastKindCases()},
        {"C-style casts", CStyleCastCases()},
        {"cast placement", CastPlacementCases()},
        {"cast locations", CastLocationCases()},
        {"uninitialised locals", UninitialisedLocalCases()},
        {"local locations", LocalLocationCases()},
        {"uninitialised members", UninitialisedMemberCases()},
        {"class members", ClassMemberCases()},
        {"constructor kinds", ConstructorKindCases()},
    };
    std::size_t reportsCompared = 0;
    for (const auto& [tableName, cases] : tables) {
        SCOPED_TRACE(tableName);
        // One unit per table: every storable case as a function of its own.
        Utility::RefPtr<IR::CfgManager> manager =
            Utility::RefPtr<IR::CfgManager>::Adopt(IR::CreateCfgManager());
        std::vector<std::unique_ptr<FunctionBuilder>> functions;
        std::vector<IR::Cfg*> graphs;
        std::vector<std::vector<StoredReport>> original;
        for (const CheckerCase& c : cases) {
            if (!c.storable) {
                continue;
            }
            auto& builder = functions.emplace_back(std::make_unique<FunctionBuilder>(
                *manager, "case" + std::to_string(functions.size())));
            c.build(*builder);
            graphs.push_back(&builder->Finish());
        }
        // Cases of one table share the unit's types (a class made again gains
        // fields), so the originals are checked once all of them are built.
        for (IR::Cfg* graph : graphs) {
            original.push_back(ById(host.Run(*graph)));
            reportsCompared += original.back().size();
        }
        IO::LoadedUnit loaded;
        try {
            const std::vector<std::uint8_t> unit = IO::WriteUnitToMemory(manager.get(), graphs);
            loaded = IO::ReadUnitFromMemory(unit.data(), unit.size());
        } catch (const Utility::RukException&) {
            const Utility::AssertionRecord& failed = Utility::LastAssertion();
            FAIL() << "internal error at " << failed.file << ":" << failed.line << ": "
                   << failed.condition;
        }
        ASSERT_EQ(loaded.graphs.size(), graphs.size());
        for (std::size_t i = 0; i < graphs.size(); ++i) {
            SCOPED_TRACE("case" + std::to_string(i));
            EXPECT_EQ(ById(host.Run(*loaded.graphs[i])), original[i]);
        }
    }
    EXPECT_GT(reportsCompared, 50u);
}

}  // namespace
}  // namespace Qor::Ombrix::Testing
