// SPDX-License-Identifier: MIT
#include "output/sound_trace.h"

#include "scenario/trace_format.h"

namespace kestrawing::bench {

SoundTrace::SoundTrace(std::ostream& out) : out_(out) { out_ << "# time call path alias loop\n"; }

void SoundTrace::add(const std::vector<host::SoundCall>& calls) {
    for (const host::SoundCall& call : calls)
        out_ << seconds(call.time) << ' ' << sound_operation_name(call.operation) << ' ' << quoted(call.path) << ' '
             << quoted(call.alias) << ' ' << call.loop_flag << '\n';
}

}  // namespace kestrawing::bench
