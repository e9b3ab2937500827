// SPDX-License-Identifier: MIT
#include "bench/scenario_run.h"

#include <cerrno>
#include <cstring>
#include <map>

#if !defined(_WIN32)
#include <unistd.h>
#endif

#include "output/progress_line.h"
#include "output/trace_recorder.h"
#include "scenario/input_error.h"

namespace kestrawing::bench {

namespace {

class Run : public RunObserver {
public:
    Run(TraceRecorder& traces, RunObserver* extra, ProgressLine& progress)
        : traces_(traces), extra_(extra), progress_(progress) {}
    void on_frame(const Frame& frame) override {
        traces_.on_frame(frame);
        if (extra_) extra_->on_frame(frame);
        progress_.at(frame.time);
    }
    void on_finish(double time, const std::vector<host::SoundCall>& sound_calls) override {
        traces_.on_finish(time, sound_calls);
        if (extra_) extra_->on_finish(time, sound_calls);
        progress_.done();
    }

private:
    TraceRecorder& traces_;
    RunObserver* extra_;
    ProgressLine& progress_;
};

// Made here, once everything else is known to be right, so that a place the output cannot go is
// refused before any run rather than found by the first one.
void make_output_parent(const std::filesystem::path& out) {
    std::error_code error;
    std::filesystem::create_directories(out, error);
    if (error)
        throw InputError(out.string() +
                         ": expected a folder for the output (--out) that can be made, got: " + error.message());
#if !defined(_WIN32)
    if (access(out.c_str(), W_OK | X_OK) != 0)
        throw InputError(out.string() + ": expected a folder for the output (--out) the bench may write in, got: " +
                         std::strerror(errno));
#endif
}

}  // namespace

std::vector<Scenario> prepare_scenarios(const std::vector<std::string>& files, const std::string& module_path,
                                        const std::filesystem::path& out, const ModuleCheck& check) {
    namespace fs = std::filesystem;
    std::error_code error;
    if (fs::exists(out, error) && !fs::is_directory(out, error))
        throw InputError(out.string() + ": expected a folder for the output (--out), found a file");
    if (fs::is_symlink(fs::symlink_status(out, error)) && !fs::exists(out, error))
        throw InputError(out.string() + ": expected a folder for the output (--out), found a link to nothing");
    std::vector<Scenario> scenarios;
    std::map<std::string, std::string> files_by_name;
    for (const std::string& file : files) {
        Scenario scenario = read_scenario_file(file);
        const auto [earlier, fresh] = files_by_name.emplace(folded(scenario.name), file);
        if (!fresh && earlier->second == file)
            throw ScenarioError(file + ": given twice on the command line; expected each scenario once");
        if (!fresh)
            throw ScenarioError(file + ": /name: expected a name no other scenario of this run has, got \"" +
                                scenario.name + "\", which " + earlier->second +
                                " has too (names are "
                                "compared ignoring case, as Windows does)");
        if (const std::string fault = output_place_fault(output_path(out, scenario.name)); !fault.empty())
            throw ScenarioError(file +
                                ": /name: expected a name whose output folder is free or an earlier "
                                "output of the bench, found that " +
                                fault + "; set another \"name\" or --out");
        if (const std::string fault = output_place_fault(staging_path(out, scenario.name)); !fault.empty())
            throw ScenarioError(file + ": /name: the output's staging folder cannot be made: " + fault);
        scenarios.push_back(std::move(scenario));
    }
    host::SubstituteHost host(module_path);
    for (const Scenario& scenario : scenarios) ScenarioDriver(host, scenario).check();
    if (check) check(host);
    make_output_parent(out);
    return scenarios;
}

std::filesystem::path run_scenario(const Scenario& scenario, const std::string& module_path,
                                   const std::filesystem::path& out, const ExtraOutput& extra) {
    host::SubstituteHost host(module_path);
    ScenarioDriver driver(host, scenario);
    OutputFolder folder(out, scenario.name);
    TraceRecorder traces(folder, scenario);
    std::unique_ptr<RunObserver> extra_output = extra ? extra(scenario, folder) : nullptr;
    ProgressLine progress(scenario.name, scenario.duration);
    Run run(traces, extra_output.get(), progress);
    driver.run(run);
    traces.close();
    extra_output.reset();
    folder.commit();
    return folder.final_path();
}

}  // namespace kestrawing::bench
