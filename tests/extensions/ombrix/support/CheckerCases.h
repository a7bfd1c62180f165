#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/extensions/ombrix/support/CheckerHost.h"
#include "tests/extensions/ombrix/support/FunctionBuilder.h"

namespace Qor::Ombrix::Testing {

// One small function and the reports one checker must make for it, in order.
// `build` adds the function's body to the builder (which finishes it
// afterwards) and returns the expected reports. `storable` is false for a
// function the stored graph format cannot hold (null children, calls without
// a target).
struct CheckerCase {
    std::string name;
    std::function<std::vector<Report>(FunctionBuilder&)> build;
    bool storable = true;
};
inline constexpr bool kNotStorable = false;

// Builds each case as a function of its own, runs the plug-in's extensions
// over it and compares what `extension` reported.
inline void ExpectReports(CheckerHost& host, std::u16string_view extension,
                          const std::vector<CheckerCase>& cases) {
    for (const CheckerCase& c : cases) {
        SCOPED_TRACE(c.name);
        FunctionBuilder builder;
        std::vector<Report> expected = c.build(builder);
        IR::Cfg& cfg = builder.Finish();
        EXPECT_EQ(host.Run(cfg, extension), expected);
    }
}

}  // namespace Qor::Ombrix::Testing
