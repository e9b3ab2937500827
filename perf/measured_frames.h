// SPDX-License-Identifier: MIT
#pragma once
#include "gauge_frames.h"

namespace kestrawing::perf {

// Every frame the benchmarks, the paired timing and the callgrind driver measure, and the floors
// each is held against, with their bounds. The driver prints the pairs for tools/callgrind-frames.

struct MeasuredFrame {
    const char* name;       // in the paired timing and the callgrind counts
    const char* benchmark;  // in the benchmark table
    // Once before a run of this frame, outside every measure.
    void (*setup)(GaugeFrames&);
    // Before each frame, what other gauges write, as they would: timed with the frame, but left
    // out of its instruction count.
    void (*commands)(GaugeFrames&);
    void (*run)(GaugeFrames&);
};

namespace measured {

inline void nothing(GaugeFrames&) {}

inline constexpr MeasuredFrame sound_bridge_idle{
    "sound_bridge_idle", "BM_SoundBridgeIdle",
    [](GaugeFrames& f) { f.command_channels(GaugeFrames::command_variable_count, 0.0); }, nothing,
    [](GaugeFrames& f) { f.sound_frame(); }};
// One command, written by id; the frame carries it out, which leaves every channel idle again.
inline constexpr MeasuredFrame sound_bridge_one_command{"sound_bridge_one_command", "BM_SoundBridgeOneCommand", nothing,
                                                        [](GaugeFrames& f) { f.command_channels(1, 2.0); },
                                                        [](GaugeFrames& f) { f.sound_frame(); }};
inline constexpr MeasuredFrame sound_bridge_all_commanded{
    "sound_bridge_all_commanded", "BM_SoundBridgeAllCommanded", nothing,
    [](GaugeFrames& f) { f.command_channels(GaugeFrames::channel_count, 1.0); },
    [](GaugeFrames& f) { f.sound_frame(); }};
inline constexpr MeasuredFrame sound_floor{"sound_floor", "BM_SoundFloor", nothing, nothing,
                                           [](GaugeFrames& f) { f.sound_floor(); }};
inline constexpr MeasuredFrame sound_host_calls{"sound_host_calls_603", "BM_SoundHostCalls", nothing, nothing,
                                                [](GaugeFrames& f) { f.sound_host_calls(); }};
inline constexpr MeasuredFrame monitor_frame_l{"engine_monitor_EDM700_L", "BM_EngineMonitorFrame/0", nothing, nothing,
                                               [](GaugeFrames& f) { f.monitor_frame(0); }};
inline constexpr MeasuredFrame monitor_frame_r{"engine_monitor_EDM700_R", "BM_EngineMonitorFrame/1", nothing, nothing,
                                               [](GaugeFrames& f) { f.monitor_frame(1); }};
inline constexpr MeasuredFrame monitor_floor_l{"monitor_floor_EDM700_L", "BM_MonitorFloor/0", nothing, nothing,
                                               [](GaugeFrames& f) { f.monitor_floor(0); }};
inline constexpr MeasuredFrame monitor_floor_r{"monitor_floor_EDM700_R", "BM_MonitorFloor/1", nothing, nothing,
                                               [](GaugeFrames& f) { f.monitor_floor(1); }};
inline constexpr MeasuredFrame monitor_refreshes_l{"monitor_refreshes_EDM700_L", "BM_MonitorRefreshes/0", nothing,
                                                   nothing, [](GaugeFrames& f) { f.monitor_refreshes(0); }};
inline constexpr MeasuredFrame monitor_refreshes_r{"monitor_refreshes_EDM700_R", "BM_MonitorRefreshes/1", nothing,
                                                   nothing, [](GaugeFrames& f) { f.monitor_refreshes(1); }};

// The sound bridge's idle bound by paired time: natively, and for the real 32-bit file (under
// wine on this machine, a stand-in for Windows).
#if defined(_WIN32)
inline constexpr double sound_idle_time_bound = 1.08;
#else
inline constexpr double sound_idle_time_bound = 1.05;
#endif

}  // namespace measured

// In the order they run and are reported.
inline constexpr const MeasuredFrame* measured_frames[] = {
    &measured::sound_bridge_idle,   &measured::sound_bridge_one_command, &measured::sound_bridge_all_commanded,
    &measured::sound_floor,         &measured::sound_host_calls,         &measured::monitor_frame_l,
    &measured::monitor_frame_r,     &measured::monitor_floor_l,          &measured::monitor_floor_r,
    &measured::monitor_refreshes_l, &measured::monitor_refreshes_r,
};

struct FramePair {
    const MeasuredFrame* frame;
    const MeasuredFrame* floor;
    bool host_calls_alone;     // the floor is the gauge's host calls, not all the work it must do
    double instruction_bound;  // 0: the ratio is shown without one
    double time_bound;         // 0: the ratio is shown without one
    int calls_per_block;       // about half a millisecond of frames; 0: not timed in pairs
};

inline constexpr FramePair frame_pairs[] = {
    {&measured::sound_bridge_idle, &measured::sound_floor, false, 1.02, measured::sound_idle_time_bound, 100},
    {&measured::sound_bridge_idle, &measured::sound_host_calls, true, 0.0, 0.0, 100},
    {&measured::sound_bridge_one_command, &measured::sound_floor, false, 0.0, 0.0, 100},
    {&measured::sound_bridge_all_commanded, &measured::sound_floor, false, 0.0, 0.0, 25},
    {&measured::monitor_frame_l, &measured::monitor_floor_l, false, 2.0, 0.0, 1000},
    {&measured::monitor_frame_r, &measured::monitor_floor_r, false, 2.0, 0.0, 1000},
    {&measured::monitor_frame_l, &measured::monitor_refreshes_l, true, 0.0, 0.0, 1000},
    {&measured::monitor_frame_r, &measured::monitor_refreshes_r, true, 0.0, 0.0, 0},
};

}  // namespace kestrawing::perf
