// SPDX-License-Identifier: MIT
// Paths in the temporary folder that are this test process's own: the native and the sanitizer
// builds run their tests at the same time, and CTest runs a program's tests side by side.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>

namespace kestrawing::tests {

inline std::filesystem::path scratch_path(const std::string& name) {
    static const std::string process = std::to_string(std::random_device{}());
    return std::filesystem::path(testing::TempDir()) / (name + "." + process);
}

}  // namespace kestrawing::tests
