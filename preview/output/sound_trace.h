// SPDX-License-Identifier: MIT
#pragma once
#include <ostream>
#include <vector>

#include "sound_call_log.h"

namespace kestrawing::output {

// The sound trace: one line per call that reached the sound library, with the scenario time of
// the frame (or the pre-kill) that made it.
class SoundTrace {
public:
    explicit SoundTrace(std::ostream& out);
    void add(const std::vector<host::SoundCall>& calls);

private:
    std::ostream& out_;
};

}  // namespace kestrawing::output
