// SPDX-License-Identifier: MIT
#pragma once
#include <fstream>

#include "element_trace.h"
#include "output_folder.h"
#include "scenario_driver.h"
#include "sound_trace.h"

namespace kestrawing::output {

// Writes a run's two traces, elements.trace and sound.trace, into its output folder.
class TraceRecorder : public driver::RunObserver {
public:
    TraceRecorder(const OutputFolder& folder, const scenario::Scenario& scenario);
    void on_frame(const driver::Frame& frame) override;
    void on_finish(double time, const std::vector<host::SoundCall>& sound_calls) override;
    void close();  // throws std::runtime_error when a file could not be written

private:
    std::filesystem::path element_path_;
    std::filesystem::path sound_path_;
    std::ofstream element_file_;
    std::ofstream sound_file_;
    ElementTrace elements_;
    SoundTrace sounds_;
};

constexpr const char* element_trace_file = "elements.trace";
constexpr const char* sound_trace_file = "sound.trace";

}  // namespace kestrawing::output
