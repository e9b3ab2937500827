// SPDX-License-Identifier: MIT
#include "bench_program.h"

#include <cstdio>
#include <exception>
#include <stdexcept>

#include "gauge_sound_preload.h"

namespace kestrawing::bench {

// Takes a bench program from its command line to its exit status: preload, the program's own
// parts, the check of all scenarios, then the runs. Help and command-line errors return before the
// preload. `parts` is called once; its check serves the preparation and its extra serves each run.
int run_bench_program(int argc, char** argv, const BenchProgram& program,
                      const std::function<ProgramParts(const program_options::CommandLine&)>& parts) {
    const std::string usage = std::string("usage: ") + program.name + " " + program.usage + "\n";
    program_options::CommandLine line;
    try {
        line = program_options::parse_command_line(argc, argv, program.options);
    } catch (const std::invalid_argument& error) {
        std::fprintf(stderr, "%s: %s\n%s", program.name, error.what(), usage.c_str());
        return 2;
    }
    if (line.help) {
        std::printf("%s%s", usage.c_str(), program.help);
        return 0;
    }
    const std::string module = line.option("module", program.default_module);
    const std::string out = line.option("out", default_output_folder);
    const std::string gauge_sound = line.option("gauge-sound", program.default_gauge_sound);
    bool running = false;
    try {
        if (gauge_sound != "none") driver::preload_gauge_sound(gauge_sound);
        const ProgramParts extras = parts(line);
        const std::vector<scenario::Scenario> scenarios = prepare_scenarios(line.scenarios, module, out, extras.check);
        // From here an exception means status 1 instead of 2, so this must stay after
        // prepare_scenarios and before the first run.
        running = true;
        // The first failure ends the loop: if the second of three scenarios throws, the first
        // one's folder is already printed and the third does not run.
        for (const scenario::Scenario& scenario : scenarios)
            std::printf("%s\n", run_scenario(scenario, module, out, extras.extra).generic_string().c_str());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s: %s\n", program.name, error.what());
        return running ? 1 : 2;
    }
    return 0;
}

}  // namespace kestrawing::bench
