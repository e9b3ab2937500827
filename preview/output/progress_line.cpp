// SPDX-License-Identifier: MIT
#include "progress_line.h"

#include <cstdio>
#include <string>

#include "scenario_driver.h"

#if defined(_WIN32)
#include <io.h>
// Shows a run's progress on stderr: at() rewrites the line when the whole second changes, and
// done() ends it with a newline.
#define stderr_is_terminal() _isatty(2)
#else
#include <unistd.h>
#define stderr_is_terminal() isatty(2)
#endif

namespace kestrawing::output {

// Off a terminal the duration is kept as 0, which is below the minimum, so at() prints nothing and
// done() stays silent too.
ProgressLine::ProgressLine(std::string name, double duration)
    : name_(std::move(name)),
      duration_(stderr_is_terminal() ? duration : 0.0),
      frames_(driver::frame_at(duration) + 1) {}

void ProgressLine::at(double time) {
    // shown_second_ starts at -1, so time 0 already prints.
    if (duration_ < progress_line_min_duration || static_cast<int64_t>(time) == shown_second_) return;
    shown_second_ = static_cast<int64_t>(time);
    std::fprintf(stderr, "\r%s: %s of %.0f s (%s frames)", name_.c_str(), std::to_string(shown_second_).c_str(),
                 duration_, std::to_string(frames_).c_str());
    std::fflush(stderr);
}

void ProgressLine::done() {
    if (shown_second_ >= 0)
        std::fprintf(stderr, "\r%s: %.0f of %.0f s (%s frames), done\n", name_.c_str(), duration_, duration_,
                     std::to_string(frames_).c_str());
}

}  // namespace kestrawing::output
