#pragma once

// Cases of locals left uninitialised after their declaration.

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "cfg/symbol/Symbol.h"
#include "tests/extensions/ombrix/support/CheckerCases.h"
#include "tests/extensions/ombrix/support/CheckerHost.h"
#include "tests/extensions/ombrix/support/FunctionBuilder.h"
#include "tests/extensions/ombrix/support/Messages.h"

namespace Qor::Ombrix::Testing::Locals {

using IR::Operator;

inline Report Uninitialised(const IR::CfgNode* declaration, const IR::Symbol* local) {
    return Report{declaration, 26494,
                  RuleMessage(Wide("Variable '" + std::string(local->GetDisplayName()) +
                                   "' is uninitialized. Always initialize an object. "),
                              u"type.5", 620421)};
}

// Reports for several locals come in the order of their symbols' addresses.
inline std::vector<Report> InSymbolOrder(
    std::vector<std::pair<const IR::Symbol*, Report>> reports) {
    std::sort(reports.begin(), reports.end(),
              [](const auto& x, const auto& y) { return std::less<>()(x.first, y.first); });
    std::vector<Report> ordered;
    for (auto& entry : reports) {
        ordered.push_back(std::move(entry.second));
    }
    return ordered;
}

}  // namespace Qor::Ombrix::Testing::Locals

namespace Qor::Ombrix::Testing {

// Tables of small functions and the type checker's reports of uninitialised locals.
std::vector<CheckerCase> UninitialisedLocalCases();
std::vector<CheckerCase> LocalLocationCases();

}  // namespace Qor::Ombrix::Testing
