// SPDX-License-Identifier: MIT
#include "trace_recorder.h"

#include <stdexcept>

namespace kestrawing::output {

// Passes a run's frames to both traces, and the sound calls made at its end to the sound trace.
// The members' order matters: names enter the folder's stamp, then the files open, then the traces
// write their headings.
TraceRecorder::TraceRecorder(const OutputFolder& folder, const scenario::Scenario& scenario)
    : element_path_(folder.file(element_trace_file)),
      sound_path_(folder.file(sound_trace_file)),
      element_file_(element_path_, std::ios::binary),
      sound_file_(sound_path_, std::ios::binary),
      elements_(element_file_, scenario),
      sounds_(sound_file_) {}

void TraceRecorder::on_frame(const driver::Frame& frame) {
    elements_.add(frame);
    sounds_.add(frame.sound_calls);
}

void TraceRecorder::on_finish(double, const std::vector<host::SoundCall>& sound_calls) { sounds_.add(sound_calls); }

// Closing writes out what is still buffered, so the streams are checked only afterwards.
void TraceRecorder::close() {
    element_file_.close();
    sound_file_.close();
    if (!element_file_) throw std::runtime_error("cannot write the trace " + element_path_.string());
    if (!sound_file_) throw std::runtime_error("cannot write the trace " + sound_path_.string());
}

}  // namespace kestrawing::output
