// SPDX-License-Identifier: MIT
#pragma once
#include <string>
#include <vector>

#include "byte_source.h"

namespace kestrawing::gauge_sound {

// Why a file plays nothing, told where a panel developer can read it: the system's debug output
// and a small log file (beside the library), once for each version of each file; and the other
// things a developer should hear of, such as a play that found every voice busy.
class RefusalLog {
public:
    static constexpr size_t most_bytes = 64u << 10;  // the log starts afresh past this
    static constexpr size_t most_files = 4096;       // versions remembered as told

    // `log_path` empty: the debug output only.
    explicit RefusalLog(std::string log_path) : log_path_(std::move(log_path)) {}
    void refuse(const std::string& given, const std::string& resolved, const FileIdentity& identity,
                const std::string& fault);
    // Tells one line, as it is, after the library's name.
    void say(const std::string& text);

private:
    void append(const std::string& line);

    std::string log_path_;
    std::vector<std::string> told_;
};

}  // namespace kestrawing::gauge_sound
