// SPDX-License-Identifier: MIT
#include "scenario_run.h"

#include <cerrno>
#include <cstring>
#include <map>

#if !defined(_WIN32)
#include <unistd.h>
#endif

#include "input_error.h"
#include "progress_line.h"
#include "trace_recorder.h"

namespace kestrawing::bench {

namespace {

// The run's progress on the terminal, after the outputs have taken each frame.
class Progress : public driver::RunObserver {
public:
    explicit Progress(output::ProgressLine& line) : line_(line) {}
    void on_frame(const driver::Frame& frame) override { line_.at(frame.time); }
    void on_finish(double, const std::vector<host::SoundCall>&) override { line_.done(); }

private:
    output::ProgressLine& line_;
};

// Made here, once everything else is known to be right, so that a place the output cannot go is
// refused before any run rather than found by the first one.
void make_output_parent(const std::filesystem::path& out) {
    std::error_code error;
    // The overload with an error code is used so that a failure becomes an InputError with the
    // folder's name in it, not a filesystem_error. A folder that already exists is no error.
    std::filesystem::create_directories(out, error);
    if (error)
        throw scenario::InputError(
            out.string() + ": expected a folder for the output (--out) that can be made, got: " + error.message());
#if !defined(_WIN32)
    // A folder that was there before passes the step above whatever its permissions. Making
    // entries in it needs both the write and the search permission.
    if (access(out.c_str(), W_OK | X_OK) != 0)
        throw scenario::InputError(
            out.string() +
            ": expected a folder for the output (--out) the bench may write in, got: " + std::strerror(errno));
#endif
}

}  // namespace

std::vector<scenario::Scenario> prepare_scenarios(const std::vector<std::string>& files, const std::string& module_path,
                                                  const std::filesystem::path& out, const ModuleCheck& check) {
    namespace fs = std::filesystem;
    std::error_code error;
    if (fs::exists(out, error) && !fs::is_directory(out, error))
        throw scenario::InputError(out.string() + ": expected a folder for the output (--out), found a file");
    // exists() follows links, so a link to nothing looks absent to the test above;
    // symlink_status() looks at the link itself and finds it.
    if (fs::is_symlink(fs::symlink_status(out, error)) && !fs::exists(out, error))
        throw scenario::InputError(out.string() +
                                   ": expected a folder for the output (--out), found a link to nothing");
    std::vector<scenario::Scenario> scenarios;
    std::map<std::string, std::string> files_by_name;
    for (const std::string& file : files) {
        scenario::Scenario scenario = scenario::read_scenario_file(file);
        // emplace() leaves an existing entry alone, so on a clash earlier points at the first file
        // with that folded name, which the messages below need.
        const auto [earlier, fresh] = files_by_name.emplace(scenario::folded(scenario.name), file);
        // Paths are compared as text: one file given as a.json and ./a.json falls through to the
        // name clash below.
        if (!fresh && earlier->second == file)
            throw scenario::ScenarioError(file + ": given twice on the command line; expected each scenario once");
        if (!fresh)
            throw scenario::ScenarioError(file + ": /name: expected a name no other scenario of this run has, got \"" +
                                          scenario.name + "\", which " + earlier->second +
                                          " has too (names are "
                                          "compared ignoring case, as Windows does)");
        if (const std::string fault = output::output_place_fault(output::output_path(out, scenario.name));
            !fault.empty())
            throw scenario::ScenarioError(file +
                                          ": /name: expected a name whose output folder is free or an earlier "
                                          "output of the bench, found that " +
                                          fault + "; set another \"name\" or --out");
        if (const std::string fault = output::output_place_fault(output::staging_path(out, scenario.name));
            !fault.empty())
            throw scenario::ScenarioError(file + ": /name: the output's staging folder cannot be made: " + fault);
        scenarios.push_back(std::move(scenario));
    }
    host::SubstituteHost host(module_path);
    // Each driver is a temporary that is checked and never started, so it sends no gauge service
    // and one host can serve all the scenarios.
    for (const scenario::Scenario& scenario : scenarios) driver::ScenarioDriver(host, scenario).check();
    // An empty std::function would throw if called.
    if (check) check(host);
    make_output_parent(out);
    return scenarios;
}

std::filesystem::path run_scenario(const scenario::Scenario& scenario, const std::string& module_path,
                                   const std::filesystem::path& out, const ExtraOutput& extra) {
    // Each run gets a host of its own, built from the module path, rather than the one used for
    // checking.
    host::SubstituteHost host(module_path);
    driver::ScenarioDriver driver(host, scenario);
    output::OutputFolder folder(out, scenario.name);
    output::TraceRecorder traces(folder, scenario);
    driver::RunOutputs extra_outputs = extra ? extra(scenario, folder) : driver::RunOutputs{};
    output::ProgressLine progress_line(scenario.name, scenario.duration);
    Progress progress(progress_line);
    driver::RunObservers run;
    // RunObservers keeps bare pointers, so traces, the extra outputs and progress must all live
    // until driver.run() returns.
    run.add(traces);
    for (const auto& output : extra_outputs) run.add(*output);
    run.add(progress);
    driver.run(run);
    traces.close();
    // Destroying the extra outputs finishes their files, which has to happen before commit() puts
    // the folder in place. From here run may hold pointers to destroyed observers and must not be
    // used again.
    extra_outputs.clear();
    folder.commit();
    return folder.final_path();
}

}  // namespace kestrawing::bench
