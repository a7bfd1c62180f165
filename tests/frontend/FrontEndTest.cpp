// Properties of the front end beyond the dumps: failures are reported, not
// fatal; units lower independently on several threads; deep and long code
// does not exhaust the stack; counts and filters.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "cfg/cfg/Cfg.h"
#include "cfg/cfg/CfgNode.h"
#include "cfg/expr/Expression.h"
#include "cfg/symbol/Symbol.h"
#include "cfg/type/Type.h"
#include "frontend/FrontEnd.h"
#include "tests/frontend/GoldenDump.h"
#include "utility/Assert.h"
#include "utility/RukException.h"

namespace Qor::FrontEnd {
namespace {

// Each test writes its sources into its own temporary directory, which is created in SetUp and
// removed in TearDown.
class FrontEndTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps runs from other checkouts out of the directory
        // (a file rewritten while the front end reads it can kill the run).
        directory_ = std::filesystem::temp_directory_path() /
                     ("sentrel-frontend-" +
                      std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                      "-" + std::to_string(::getpid()));
        std::filesystem::create_directories(directory_);
    }
    void TearDown() override { std::filesystem::remove_all(directory_); }

    // Writes text to a file in the test's directory and returns the full path for use in a
    // command.
    std::string Write(const std::string& name, const std::string& text) {
        std::filesystem::path path = directory_ / name;
        std::ofstream(path) << text;
        return path.string();
    }

    // Arguments are the compiler name and -std=c++20, then any extras, with the source file always
    // last.
    static CompileCommand Command(const std::string& file, std::vector<std::string> extra = {}) {
        CompileCommand command;
        command.file = file;
        command.arguments = {"clang++", "-std=c++20"};
        command.arguments.insert(command.arguments.end(), extra.begin(), extra.end());
        command.arguments.push_back(file);
        return command;
    }

    // Lowers and validates every graph; returns the names of the graphs.
    static std::vector<std::string> Lower(const CompileCommand& command,
                                          const FrontEndOptions& options,
                                          TranslationUnitResult* result = nullptr) {
        // A graph that fails validation becomes a non-fatal test failure naming the function and
        // the last assertion's condition. Its name is still collected, so the lowering result can
        // be checked as well.
        std::vector<std::string> names;
        TranslationUnitResult local = LowerTranslationUnit(command, options, [&](IR::Cfg& cfg) {
            try {
                cfg.Validate();
            } catch (const Utility::RukException&) {
                ADD_FAILURE() << cfg.GetFunctionName() << ": "
                              << Utility::LastAssertion().condition;
            }
            names.emplace_back(cfg.GetFunctionName());
        });
        // The result is copied out only when the caller asked for it.
        if (result != nullptr) {
            *result = local;
        }
        return names;
    }

    std::filesystem::path directory_;
};

TEST_F(FrontEndTest, CompileErrorsAreReportedAndTheRestIsLowered) {
    std::string file = Write("broken.cpp",
                             "int good(int a) { return a * 2; }\n"
                             "int bad() { return undeclared + 1; }\n"
                             "struct S { int m; };\n"
                             "int worse(S s) { return s.missing(); }\n"
                             // Types that cannot be laid out once their code failed.
                             "struct Incomplete;\n"
                             "Incomplete& get();\n"
                             "int deduced() {\n"
                             "  auto x = undeclared_call(3);\n"
                             "  auto y = get();\n"
                             "  auto* p = new auto(undeclared);\n"
                             "  delete p;\n"
                             "  return static_cast<long>(x);\n"
                             "}\n");
    TranslationUnitResult result;
    std::vector<std::string> names = Lower(Command(file), FrontEndOptions(), &result);
    EXPECT_TRUE(result.parsed);
    EXPECT_TRUE(result.hadErrors);
    ASSERT_GE(result.diagnostics.size(), 2u);
    EXPECT_NE(result.diagnostics[0].find("broken.cpp:2:"), std::string::npos)
        << result.diagnostics[0];
    EXPECT_NE(std::find(names.begin(), names.end(), "good"), names.end());
    // Functions holding the errors are not lowered: their findings would be about
    // code the user did not write.
    for (const char* broken : {"bad", "worse", "deduced"}) {
        EXPECT_EQ(std::find(names.begin(), names.end(), broken), names.end()) << broken;
    }
    // Each of bad, worse and deduced is counted once under this reason.
    EXPECT_EQ(result.stats.skippedFunctions["compile errors in the function"], 3u);
}

TEST_F(FrontEndTest, UnreadableUnitsAreNotParsed) {
    TranslationUnitResult result;
    // The same result object is reused for both cases below; each call must leave parsed false and
    // a diagnostic.
    Lower(Command((directory_ / "absent.cpp").string()), FrontEndOptions(), &result);
    EXPECT_FALSE(result.parsed);
    EXPECT_FALSE(result.diagnostics.empty());

    CompileCommand elsewhere = Command("a.cpp");
    elsewhere.directory = (directory_ / "no such directory").string();
    // The command's directory does not exist; the first diagnostic must mention it.
    Lower(elsewhere, FrontEndOptions(), &result);
    EXPECT_FALSE(result.parsed);
    ASSERT_FALSE(result.diagnostics.empty());
    EXPECT_NE(result.diagnostics[0].find("no such directory"), std::string::npos);
}

TEST_F(FrontEndTest, RelativeFilesAreTakenFromTheCommandsDirectory) {
    Write("relative.cpp", "#include \"relative.h\"\nint r() { return VALUE; }\n");
    Write("relative.h", "#define VALUE 3\n");
    // Both the source and the header it includes are found only through command.directory, since
    // the file name is relative.
    CompileCommand command = Command("relative.cpp");
    command.directory = directory_.string();
    TranslationUnitResult result;
    EXPECT_EQ(Lower(command, FrontEndOptions(), &result), std::vector<std::string>{"r"});
    EXPECT_FALSE(result.hadErrors) << result.diagnostics.front();
}

TEST_F(FrontEndTest, SinkExceptionsReachTheCaller) {
    std::string file = Write("two.cpp", "int a() { return 1; }\nint b() { return 2; }\n");
    int calls = 0;
    // The sink throws on the first graph. The exception must leave LowerTranslationUnit, and the
    // second function is never passed to the sink.
    EXPECT_THROW(LowerTranslationUnit(Command(file), FrontEndOptions(),
                                      [&](IR::Cfg&) {
                                          ++calls;
                                          throw std::runtime_error("stop");
                                      }),
                 std::runtime_error);
    EXPECT_EQ(calls, 1) << "lowering stops at the first failure";
}

TEST_F(FrontEndTest, FilterAndSystemFunctions) {
    std::string file = Write("filter.cpp",
                             "#include <vector>\n"
                             "int keep(std::vector<int>& v) { return v.empty(); }\n"
                             "int drop() { return 0; }\n");
    FrontEndOptions options;
    // The filter accepts names that do not start with d, so drop is rejected. The std::vector
    // functions pulled in by the header are not lowered either, because system functions are left
    // out by default.
    options.functionFilter = [](std::string_view name) { return name.rfind("d", 0) != 0; };
    std::vector<std::string> names = Lower(Command(file), options);
    EXPECT_EQ(names, std::vector<std::string>{"keep"});

    // The filter accepts only a system function, so nothing is lowered until
    // includeSystemFunctions is set.
    options.functionFilter = [](std::string_view name) {
        return name == "std::vector<int>::empty";
    };
    EXPECT_TRUE(Lower(Command(file), options).empty());
    options.includeSystemFunctions = true;
    EXPECT_EQ(Lower(Command(file), options), std::vector<std::string>{"std::vector<int>::empty"});
}

TEST_F(FrontEndTest, NamedExitAndNoThrowFunctions) {
    std::string file = Write("calls.cpp",
                             "void stop(int);\nvoid calm();\n"
                             "int f(int x) { calm(); if (x) stop(x); return x; }\n");
    FrontEndOptions options;
    // Calls to stop are expected to have no successor after return but to keep their unwind way.
    // Calls to calm are expected to keep the return way and lose the unwind way.
    options.callBehaviour.exitFunctions = {"stop"};
    options.callBehaviour.noThrowFunctions = {"calm"};
    int calls = 0;
    LowerTranslationUnit(Command(file), options, [&](IR::Cfg& cfg) {
        for (const IR::CfgNode* node : cfg.GetNodes()) {
            if (!node->IsCall()) {
                continue;
            }
            ++calls;
            std::string_view name = node->GetTarget()->GetName();
            if (name == "stop") {
                EXPECT_EQ(node->GetReturnNode()->GetSuccessor(0), nullptr);
                EXPECT_NE(node->GetUnwindNode()->GetSuccessor(0), nullptr);
            } else {
                EXPECT_EQ(name, "calm");
                EXPECT_NE(node->GetReturnNode()->GetSuccessor(0), nullptr);
                EXPECT_EQ(node->GetUnwindNode()->GetSuccessor(0), nullptr);
            }
        }
    });
    // Exactly the two calls in f are seen, one to each named function.
    EXPECT_EQ(calls, 2);
}

TEST_F(FrontEndTest, CountsAndFallbacks) {
    // A computed goto and a label address have no direct lowering; each is counted once under its
    // construct's name in fallbacks, and the count appears in the text form of the statistics.
    std::string file = Write("counts.cpp",
                             "int f(int x) {\n"
                             "    static void* targets[] = {&&one};\n"
                             "    goto *targets[x];\n"
                             "one:\n"
                             "    return x;\n"
                             "}\n");
    TranslationUnitResult result;
    Lower(Command(file), FrontEndOptions(), &result);
    EXPECT_EQ(result.stats.translationUnits, 1u);
    EXPECT_EQ(result.stats.functions, 1u);
    EXPECT_GT(result.stats.nodes, 3u);
    EXPECT_GT(result.stats.expressions, 5u);
    EXPECT_EQ(result.stats.fallbacks.count("IndirectGotoStmt"), 1u);
    EXPECT_EQ(result.stats.fallbacks.count("AddrLabelExpr"), 1u);
    EXPECT_NE(result.stats.ToText().find("IndirectGotoStmt: 1"), std::string::npos);
}

// Each loop adds 100000 terms or statements. The node count must exceed 400000, four per
// statement, so the long function was lowered in full rather than cut short.
TEST_F(FrontEndTest, DeepExpressionsAndLongFunctions) {
    // A 100,000-deep expression and a function of 100,000 statements.
    std::ostringstream deep;
    deep << "int deep(int a) { return a";
    for (int i = 0; i < 100000; ++i) {
        deep << " + a";
    }
    deep << "; }\nint g(int);\nint longest(int x) {\n";
    for (int i = 0; i < 100000; ++i) {
        deep << "    x = g(x);\n";
    }
    deep << "    return x;\n}\n";
    std::string file = Write("deep.cpp", deep.str());
    TranslationUnitResult result;
    std::vector<std::string> names = Lower(Command(file), FrontEndOptions(), &result);
    EXPECT_EQ(names, (std::vector<std::string>{"deep", "longest"}));
    EXPECT_FALSE(result.hadErrors);
    EXPECT_GT(result.stats.nodes, 400000u);
}

TEST_F(FrontEndTest, ArraysCutOffByTheDepthLimitKeepTheirType) {
    // Wherever the limit falls, an index still applies to the address of an
    // array: one that falls on the array's decay must not leave a pointer.
    std::string file = Write("cut.cpp",
                             "long f(const long (&a)[4]) { return a[1] * 2 + a[2]; }\n"
                             "long g(long (*p)[4]) { return (*p)[3] + (*p)[0]; }\n");
    // Tries every depth limit from 1 to 8. Every Index that survives must apply to the Address of
    // an array-typed expression, never to a decayed pointer.
    for (unsigned depth = 1; depth <= 8; ++depth) {
        FrontEndOptions options;
        options.maxExpressionDepth = depth;
        std::size_t indexes = 0;
        std::function<void(const IR::Expression*)> visit = [&](const IR::Expression* e) {
            if (e->GetKind() == IR::Operator::Index) {
                ++indexes;
                const IR::Expression* base = e->GetChild(0);
                EXPECT_EQ(base->GetKind(), IR::Operator::Address) << "limit " << depth;
                if (base->GetKind() == IR::Operator::Address) {
                    EXPECT_TRUE(base->GetChild(0)->GetType()->IsArray()) << "limit " << depth;
                }
            }
            for (const IR::Expression* child : e->GetChildren()) {
                visit(child);
            }
        };
        LowerTranslationUnit(Command(file), options, [&](IR::Cfg& cfg) {
            for (const IR::CfgNode* node : cfg.GetNodes()) {
                for (const IR::Expression* e : node->GetExpressions()) {
                    visit(e);
                }
            }
        });
        // From a limit of 5 on, all four indexes, a[1], a[2], (*p)[3] and (*p)[0], must still be
        // present.
        if (depth >= 5) {
            EXPECT_EQ(indexes, 4u) << "limit " << depth;
        }
    }
}

TEST_F(FrontEndTest, UnitsLowerTheSameOnSeveralThreads) {
    const std::filesystem::path golden =
        std::filesystem::path(SENTREL_SOURCE_DIR) / "tests/frontend/golden";
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(golden)) {
        if (entry.path().extension() == ".cpp") {
            files.push_back(entry.path().string());
        }
    }
    // Sorting gives both passes the same order, so results can be compared slot by slot.
    std::sort(files.begin(), files.end());
    std::vector<std::string> sequential;
    for (const std::string& file : files) {
        sequential.push_back(Testing::DumpFile(file, false, false));
    }
    // The vector is sized before the threads start, so each thread writes only its own slot and
    // nothing is reallocated. i is captured by value, so each thread keeps its own index.
    std::vector<std::string> parallel(files.size());
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < files.size(); ++i) {
        threads.emplace_back([&, i] { parallel[i] = Testing::DumpFile(files[i], false, false); });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    for (std::size_t i = 0; i < files.size(); ++i) {
        EXPECT_EQ(parallel[i], sequential[i]) << files[i];
    }
}

}  // namespace
}  // namespace Qor::FrontEnd
