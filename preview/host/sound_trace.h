// SPDX-License-Identifier: MIT
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kestrawing::host {

// The record of what a GaugeSound stand-in was asked to do, kept in the host program so that it
// outlasts the library: the stand-in reports through kestrawing_report_sound_call, which the
// program must export (ENABLE_EXPORTS natively; dllexport'ed on Windows, as declared here).
enum class SoundOperation { attach, detach, play, stop, terminate };

struct SoundCall {
    double time = 0.0;  // the trace clock's reading at the call
    SoundOperation operation = SoundOperation::play;
    std::string path;   // play only
    std::string alias;  // play and stop
    int32_t loop_flag = 0;
};

const char* sound_operation_name(SoundOperation operation);

namespace sound_trace {

// Every report in order, the library's loading (attach) and unloading (detach) among them.
const std::vector<SoundCall>& calls();
void clear();
// What stamps each call's time: a bench's simulated seconds, a test's count of host calls. Without
// one every time is 0.
void set_clock(std::function<double()> clock);
int count(SoundOperation operation);

}  // namespace sound_trace

}  // namespace kestrawing::host
