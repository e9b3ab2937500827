// SPDX-License-Identifier: MIT
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kestrawing::host {

// The record of what a GaugeSound stand-in was asked to do, kept in the host program so that it
// outlasts the library: the stand-in reports through kestrawing_report_sound_call, which the
// program must export (ENABLE_EXPORTS natively; dllexport'ed on Windows, as defined beside the
// record). A program that must not store the reports chooses another receiver at run time.
enum class SoundOperation { attach, detach, play, stop, terminate };

struct SoundCall {
    double time = 0.0;  // the trace clock's reading at the call
    SoundOperation operation = SoundOperation::play;
    std::string path;   // play only
    std::string alias;  // play and stop
    int32_t loop_flag = 0;
};

const char* sound_operation_name(SoundOperation operation);

namespace sound_call_log {

// Every report in order, the library's loading (attach) and unloading (detach) among them.
const std::vector<SoundCall>& calls();
void clear();
// What stamps each call's time: a bench's simulated seconds, a test's count of host calls. Without
// one every time is 0.
void set_clock(std::function<double()> clock);
int count(SoundOperation operation);

// What receives the stand-in's reports instead of the record, or null for the record again.
using SoundReportReceiver = void (*)(int operation, const char* path, const char* alias, int loop_flag);
void receive_reports_by(SoundReportReceiver receiver);

}  // namespace sound_call_log

}  // namespace kestrawing::host
