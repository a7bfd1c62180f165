#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cfg/configuration/Diagnostics.h"
#include "cfg/configuration/SettingsSnapshot.h"

namespace Qor::Configuration::Testing {

// Puts every registered setting back as it was after each test and collects
// the configuration's notices instead of printing them.
class ConfigurationTest : public ::testing::Test {
protected:
    void TearDown() override { snapshot_.Restore(); }

    std::vector<std::string> notices_;

private:
    SettingsSnapshot snapshot_;
    ScopedDiagnosticSink sink_{[this](std::string_view line) { notices_.emplace_back(line); }};
};

}  // namespace Qor::Configuration::Testing
