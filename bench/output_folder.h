// SPDX-License-Identifier: MIT
#pragma once
#include <filesystem>
#include <string>

// A scenario's output folder, filled out of sight and put in place whole: files go into a
// staging folder beside it, and only commit() replaces the previous output. A run that fails
// leaves the old output as it was and no partial one.
class OutputFolder {
public:
    OutputFolder(const std::filesystem::path& parent, const std::string& name);  // throws
    ~OutputFolder();
    OutputFolder(const OutputFolder&) = delete;
    OutputFolder& operator=(const OutputFolder&) = delete;

    std::filesystem::path file(const std::string& name) const { return staging_ / name; }
    const std::filesystem::path& final_path() const { return final_; }
    void commit();  // throws std::filesystem::filesystem_error

private:
    std::filesystem::path final_;
    std::filesystem::path staging_;
    bool committed_ = false;
};
