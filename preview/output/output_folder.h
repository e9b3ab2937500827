// SPDX-License-Identifier: MIT
#pragma once
#include <filesystem>
#include <set>
#include <string>

namespace kestrawing::output {

// A scenario's output folder, filled out of sight and put in place whole: files go into a
// staging folder beside it, and only commit() replaces the previous output. A run that fails
// leaves the old output as it was and no partial one.
//
// Both folders carry a stamp file listing every file the bench put there, written before the
// file itself. Only such a folder is ever removed, and only when it holds nothing but the files
// its stamp lists: whatever else is found is refused, untouched. docs/bench.md ("What a tool may
// replace") gives the stamp's form, beside the package's record of the same rule.
class OutputFolder {
public:
    // Cleans a staging folder a killed run left; throws InputError for anything not ours.
    OutputFolder(const std::filesystem::path& parent, const std::string& name);
    ~OutputFolder();
    OutputFolder(const OutputFolder&) = delete;
    OutputFolder& operator=(const OutputFolder&) = delete;

    // Where to write a file of the output; it is listed in the stamp first.
    std::filesystem::path file(const std::string& name) const;
    const std::filesystem::path& final_path() const { return final_; }
    void commit();  // throws InputError or std::filesystem::filesystem_error

private:
    std::filesystem::path final_;
    std::filesystem::path staging_;
    mutable std::set<std::string> files_;
    bool committed_ = false;
};

constexpr const char* output_stamp_file = ".kestrawing-output";

// Why the bench may not put an output at `place` (a file or folder it did not write, or one
// holding files it did not write), or empty when the place is free or an earlier output of ours.
std::string output_place_fault(const std::filesystem::path& place);

// Where a scenario's output and its staging folder go under the output folder.
std::filesystem::path output_path(const std::filesystem::path& parent, const std::string& name);
std::filesystem::path staging_path(const std::filesystem::path& parent, const std::string& name);

}  // namespace kestrawing::output
