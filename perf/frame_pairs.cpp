// SPDX-License-Identifier: MIT
#include "perf/frame_pairs.h"

#include <cstdio>
#include <functional>

#include "perf/paired_timing.h"

namespace {

// The sound bridge's idle goal by paired time: natively, and for the real 32-bit file (under
// wine on this machine, a stand-in for Windows).
#if defined(_WIN32)
constexpr double sound_idle_goal = 1.08;
#else
constexpr double sound_idle_goal = 1.05;
#endif

struct FramePair {
    const char* frame_name;
    const char* floor_name;
    std::function<void(GaugeFrames&)> frame;
    std::function<void(GaugeFrames&)> floor;
    int calls_per_block;  // about half a millisecond of frames
    double goal;          // 0: the ratio is shown without one
};

// The commanded frames write their commands again before each frame, as another gauge would;
// each frame carries them out, which leaves every channel idle again.
const FramePair pairs[] = {
    {"sound_bridge_idle", "sound_floor", &GaugeFrames::sound_frame, &GaugeFrames::sound_floor, 100,
     sound_idle_goal},
    {"sound_bridge_idle", "sound_host_calls_603", &GaugeFrames::sound_frame,
     &GaugeFrames::sound_host_calls, 100, 0.0},
    {"sound_bridge_one_command", "sound_floor",
     [](GaugeFrames& f) {
         f.command_channels(1, 2.0);
         f.sound_frame();
     },
     &GaugeFrames::sound_floor, 100, 0.0},
    {"sound_bridge_all_commanded", "sound_floor",
     [](GaugeFrames& f) {
         f.command_channels(GaugeFrames::channel_count, 1.0);
         f.sound_frame();
     },
     &GaugeFrames::sound_floor, 25, 0.0},
    {"engine_monitor_EDM700_L", "monitor_floor_EDM700_L", [](GaugeFrames& f) { f.monitor_frame(0); },
     [](GaugeFrames& f) { f.monitor_floor(0); }, 1000, 0.0},
    {"engine_monitor_EDM700_R", "monitor_floor_EDM700_R", [](GaugeFrames& f) { f.monitor_frame(1); },
     [](GaugeFrames& f) { f.monitor_floor(1); }, 1000, 0.0},
    {"engine_monitor_EDM700_L", "monitor_refreshes_EDM700_L", [](GaugeFrames& f) { f.monitor_frame(0); },
     [](GaugeFrames& f) { f.monitor_refreshes(0); }, 1000, 0.0},
};

}  // namespace

void print_paired_ratios(GaugeFrames& frames, int blocks) {
    frames.command_channels(GaugeFrames::command_variable_count, 0.0);
    std::printf("paired time ratios: %d blocks, frame and floor alternated in each\n", blocks);
    std::printf("%-28s %-28s %7s %15s %15s  %s\n", "frame", "floor", "median", "quartiles", "range",
                "bound");
    for (const FramePair& pair : pairs) {
        const PairedRatio ratio = time_paired([&] { pair.frame(frames); }, [&] { pair.floor(frames); },
                                              blocks, pair.calls_per_block);
        std::printf("%-28s %-28s %7.3f %7.3f-%-7.3f %7.3f-%-7.3f  ", pair.frame_name, pair.floor_name,
                    ratio.median, ratio.first_quartile, ratio.third_quartile, ratio.lowest,
                    ratio.highest);
        if (pair.goal > 0.0) {
            std::printf("<= %.2f %s\n", pair.goal, ratio.median <= pair.goal ? "within" : "OVER");
        } else {
            std::printf("-\n");
        }
        std::fflush(stdout);
    }
}
