// SPDX-License-Identifier: MIT
#include "sound_call_log.h"

#include "abi_attributes.h"
#include "sound_report.h"

namespace kestrawing::host {

namespace {

// Takes the sound library's reports and either stores them as SoundCall records or passes them to
// a chosen receiver. The exported function is the way in; it and the sound_call_log functions
// share one SoundTrace, created on first use. Clock and receiver are looked up at each report, so
// a change applies from the next one.
struct SoundTrace {
    std::vector<SoundCall> calls;
    std::function<double()> clock;
    sound_call_log::SoundReportReceiver receiver = nullptr;
};

// Never destroyed: a stand-in still loaded at exit reports its unloading after the program's
// static objects are gone.
SoundTrace& trace() {
    static SoundTrace* const instance = new SoundTrace;
    return *instance;
}

// Play has no case of its own: it comes out of the default, as does a code not listed here.
SoundOperation operation_of(int reported) {
    switch (reported) {
        case sound_report_attach: return SoundOperation::attach;
        case sound_report_detach: return SoundOperation::detach;
        case sound_report_stop: return SoundOperation::stop;
        case sound_report_terminate: return SoundOperation::terminate;
        default: return SoundOperation::play;
    }
}

}  // namespace

}  // namespace kestrawing::host

KW_EXPORT void kestrawing_report_sound_call(int operation, const char* path, const char* alias, int loop_flag) {
    using namespace kestrawing::host;
    SoundTrace& record = trace();
    // A receiver gets the raw arguments, null pointers included, and nothing is stored or timed.
    if (record.receiver) {
        record.receiver(operation, path, alias, loop_flag);
        return;
    }
    SoundCall call;
    call.time = record.clock ? record.clock() : 0.0;
    call.operation = operation_of(operation);
    // The text is copied, so the record stays valid after the call; null becomes an empty string,
    // as for the path of a stop.
    call.path = path ? path : "";
    call.alias = alias ? alias : "";
    call.loop_flag = loop_flag;
    record.calls.push_back(std::move(call));
}

namespace kestrawing::host {

const char* sound_operation_name(SoundOperation operation) {
    switch (operation) {
        case SoundOperation::attach: return "attach";
        case SoundOperation::detach: return "detach";
        case SoundOperation::play: return "GaugePlaySound";
        case SoundOperation::stop: return "GaugeStopSound";
        case SoundOperation::terminate: return "TerminateSounds";
    }
    return "?";
}

namespace sound_call_log {

// This refers to the live record: later reports and clear change what the caller sees.
const std::vector<SoundCall>& calls() { return trace().calls; }
void clear() { trace().calls.clear(); }
void set_clock(std::function<double()> clock) { trace().clock = std::move(clock); }
void receive_reports_by(SoundReportReceiver receiver) { trace().receiver = receiver; }

int count(SoundOperation operation) {
    int found = 0;
    for (const SoundCall& call : trace().calls) found += call.operation == operation;
    return found;
}

}  // namespace sound_call_log

}  // namespace kestrawing::host
