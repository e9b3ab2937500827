// SPDX-License-Identifier: MIT
// kestrawing-bench: the preview bench. Runs scenarios against the module and writes, per
// scenario, pictures of both engine monitor faces, an animation and the two traces, and with
// --sounds what the session sounds like.
#include <algorithm>
#include <filesystem>
#include <iostream>
#include <memory>
#include <stdexcept>

#include "bench_program.h"
#include "bitmap_loading.h"
#include "preview_recorder.h"
#include "program_folder.h"
#include "sound_recording.h"

// Fills in a table of texts, option names and default files, and hands it with a callback to
// run_bench_program, which does the parsing, the checking and the runs. The callback turns the
// parsed line into two functions: one checks the bitmaps against the host before any run, the
// other builds the recorders of one scenario. Both work from the same loaded bitmap set.
int main(int argc, char** argv) {
    using namespace kestrawing::scenario;
    using namespace kestrawing::driver;
    using namespace kestrawing::output;
    using namespace kestrawing::render;
    using namespace kestrawing::bench;
    using namespace kestrawing::host;
    // The names in the option list must match those asked for with line.option: run_bench_program
    // reads module, gauge-sound and out, the callback below reads bitmaps and sounds.
    const BenchProgram program = {
        "kestrawing-bench",
        "[--module FILE] [--gauge-sound FILE|none] [--bitmaps FILE.gau|FILE.rc] [--sounds DIR] [--out DIR] "
        "SCENARIO.json...",
        "Runs each scenario against the module and writes its pictures, animation and traces to\n"
        "DIR/<scenario name>/ (DIR defaults to ./bench-output); with --sounds also sound.wav, the\n"
        "session's sound from the SND1.wav ... SND200.wav of that folder (at most its first hour).\n"
        "Every scenario is checked before any runs. Exit status: 0 done, 1 a run failed, 2 bad input\n"
        "(nothing was run).\n",
        {"module", "gauge-sound", "bitmaps", "sounds", "out"},
        beside_program(KESTRAWING_DEFAULT_MODULE),
        beside_program(KESTRAWING_DEFAULT_GAUGE_SOUND),
    };
    return run_bench_program(argc, argv, program, [](const kestrawing::scenario::CommandLine& line) {
        const std::string source = line.option("bitmaps", beside_program(KESTRAWING_RESOURCE_SCRIPT));
        // The functions returned below are called after this callback has ended, so they capture
        // by value; the shared pointer keeps the one set alive for both.
        auto bitmaps = std::make_shared<const kestrawing::render::BitmapSet>(kestrawing::render::bitmaps_from(source));
        const std::string sounds = line.option("sounds", "");
        // Thrown here, a wrong folder ends the program with status 2, before any scenario has run.
        if (!sounds.empty() && !std::filesystem::is_directory(sounds))
            throw std::invalid_argument("--sounds " + sounds + ": expected a folder holding SND1.wav ... SND200.wav");
        return ProgramParts{
            [=](SubstituteHost& host) { kestrawing::render::check_bitmaps_cover(host, *bitmaps, source); },
            [=](const kestrawing::scenario::Scenario& scenario, const kestrawing::output::OutputFolder& folder) {
                kestrawing::driver::RunOutputs outputs;
                outputs.push_back(std::make_unique<kestrawing::render::PreviewRecorder>(
                    folder, *bitmaps, kestrawing::driver::frame_at(scenario.duration)));
                if (sounds.empty()) return outputs;
                // This only warns, and the std::min below does the cutting. With the limit at the
                // hour the message names, a scenario of 5000 s is recorded for 3600 s, and one of
                // exactly 3600 s brings no warning.
                if (scenario.duration > kestrawing::render::sound_recording_limit)
                    std::cerr << "kestrawing-bench: " << scenario.name << ": the scenario lasts " << scenario.duration
                              << " s; " << kestrawing::render::sound_file << " holds its first hour\n";
                outputs.push_back(std::make_unique<kestrawing::render::SoundRecording>(
                    folder.file(kestrawing::render::sound_file), sounds,
                    std::min(scenario.duration, kestrawing::render::sound_recording_limit)));
                return outputs;
            },
        };
    });
}
