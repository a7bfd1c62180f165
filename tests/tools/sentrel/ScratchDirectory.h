#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

namespace Qor::Sentrel::Testing {

// An empty directory for the running test under the system's temporary
// directory, named after `prefix`, this process and the test, so that runs
// from other checkouts or ctest jobs never share one. The caller removes it.
inline std::filesystem::path FreshTestDirectory(const std::string& prefix) {
    const std::filesystem::path directory =
        std::filesystem::temp_directory_path() /
        (prefix + "-" + std::to_string(::getpid()) + "-" +
         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(directory);
    std::filesystem::create_directories(directory);
    return directory;
}

}  // namespace Qor::Sentrel::Testing
