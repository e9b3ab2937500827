// SPDX-License-Identifier: MIT
#include "bench/scenario_run.h"

#include "bench/progress_line.h"
#include "bench/trace_recorder.h"

namespace {

// Passes each driver callback on in a fixed order: the traces first, then the extra observer if
// there is one, then the progress line. It owns none of the three, so they must all outlive
// driver.run().
class Run : public RunObserver {
public:
    Run(TraceRecorder& traces, RunObserver* extra, ProgressLine& progress)
        : traces_(traces), extra_(extra), progress_(progress) {}
    void on_frame(const Frame& frame) override {
        traces_.on_frame(frame);
        if (extra_) extra_->on_frame(frame);
        progress_.at(frame.time);
    }
    void on_finish(double time, const std::vector<SoundCall>& sound_calls) override {
        traces_.on_finish(time, sound_calls);
        if (extra_) extra_->on_finish(time, sound_calls);
        progress_.done();
    }

private:
    TraceRecorder& traces_;
    RunObserver* extra_;
    ProgressLine& progress_;
};

}  // namespace

std::filesystem::path run_scenario(const std::string& scenario_file, const std::string& module_path,
                                   const std::filesystem::path& out, const ExtraOutput& extra) {
    const Scenario scenario = read_scenario_file(scenario_file);
    SubstituteHost host(module_path);
    ScenarioDriver driver(host, scenario);
    // Checked before the output folder is staged, so a scenario that fails here creates nothing on
    // disk.
    driver.check();

    OutputFolder folder(out, scenario.name);
    TraceRecorder traces(folder, scenario);
    // Null when the caller gave no factory; Run tests the pointer before each use.
    std::unique_ptr<RunObserver> extra_output = extra ? extra(scenario, folder) : nullptr;
    ProgressLine progress(scenario.name, scenario.duration);
    Run run(traces, extra_output.get(), progress);
    driver.run(run);
    // The traces are closed and the extra observer destroyed before the commit, so neither is
    // still at work in the folder when it is put in place.
    traces.close();
    extra_output.reset();
    folder.commit();
    return folder.final_path();
}
