// SPDX-License-Identifier: MIT
#pragma once
#include <cstdint>
#include <string>

namespace kestrawing::output {

// One line on stderr that follows a long run through scenario time, rewritten in place; only
// when stderr is a terminal, so logs stay clean.
class ProgressLine {
public:
    ProgressLine(std::string name, double duration);
    void at(double time);
    void done();

private:
    std::string name_;
    double duration_;
    int64_t frames_;
    int64_t shown_second_ = -1;
};

// Shorter runs finish before a progress line would help.
constexpr double progress_line_min_duration = 20.0;

}  // namespace kestrawing::output
