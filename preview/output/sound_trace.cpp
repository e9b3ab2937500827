// SPDX-License-Identifier: MIT
#include "sound_trace.h"

#include "trace_format.h"

namespace kestrawing::output {

// Writes sound calls as lines of text in the column order of the heading, with path and alias
// quoted; the borrowed stream must outlive the object.
SoundTrace::SoundTrace(std::ostream& out) : out_(out) { out_ << "# time call path alias loop\n"; }

void SoundTrace::add(const std::vector<host::SoundCall>& calls) {
    for (const host::SoundCall& call : calls)
        out_ << scenario::trace_seconds(call.time) << ' ' << sound_operation_name(call.operation) << ' '
             << scenario::trace_quoted(call.path) << ' ' << scenario::trace_quoted(call.alias) << ' ' << call.loop_flag
             << '\n';
}

}  // namespace kestrawing::output
