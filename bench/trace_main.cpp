// SPDX-License-Identifier: MIT
// kestrawing-trace: runs scenarios against a module without drawing, writing the element-state
// and sound traces. Built natively and for 32-bit Windows, where it drives the real file.
#include <cstdio>
#include <exception>

#include "bench/command_line.h"
#include "bench/gauge_sound_preload.h"
#include "bench/scenario_run.h"

int main(int argc, char** argv) {
    CommandLine line;
    // Exit code 2 means a bad command line or a bad scenario, and 1 means a failure of the sound
    // library's loading or of a run.
    try {
        line = parse_command_line(argc, argv, {"module", "gauge-sound", "out"});
    } catch (const std::exception& error) {
        std::fprintf(stderr, "kestrawing-trace: %s\n"
                             "usage: kestrawing-trace [--module FILE] [--gauge-sound FILE|none] [--out DIR] SCENARIO.json...\n",
                     error.what());
        return 2;
    }
    const std::string module = line.option("module", KESTRAWING_DEFAULT_MODULE);
    const std::string out = line.option("out", "bench-output");
    const std::string gauge_sound = line.option("gauge-sound", KESTRAWING_DEFAULT_GAUGE_SOUND);
    try {
        // Loaded once, ahead of the first scenario, so all runs in this process share it. The word
        // "none" skips the loading.
        if (gauge_sound != "none") preload_gauge_sound(gauge_sound);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "kestrawing-trace: %s\n", error.what());
        return 1;
    }
    // Scenarios run in the order given and the first failure ends the program. With three files
    // and a fault in the second, the first folder's path is already printed and the third is not
    // run. Paths go to stdout and messages to stderr, so a script can read the paths alone.
    for (const std::string& scenario : line.scenarios) {
        try {
            std::printf("%s\n", run_scenario(scenario, module, out).generic_string().c_str());
        } catch (const ScenarioError& error) {
            std::fprintf(stderr, "kestrawing-trace: %s\n", error.what());
            return 2;
        } catch (const std::exception& error) {
            std::fprintf(stderr, "kestrawing-trace: %s: %s\n", scenario.c_str(), error.what());
            return 1;
        }
    }
    return 0;
}
