#pragma once
#include <ostream>
#include <vector>

#include "bench/sound_calls.h"

// The sound trace: one line per call that reached the sound library, with the scenario time of
// the frame (or pre-kill) that made it.
class SoundTrace {
public:
    explicit SoundTrace(std::ostream& out);
    void add(double time, const std::vector<SoundCall>& calls);

private:
    std::ostream& out_;
};
