// SPDX-License-Identifier: MIT
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "host/element_callbacks.h"
#include "host/substitute_host.h"

// One frame of each gauge as the panel host runs it, and the bare host calls each stands beside,
// on a substitute host with recording off. The benchmarks and the callgrind driver share these
// so both measure the same work.
class GaugeFrames {
public:
    static constexpr int channel_count = 200;
    static constexpr int command_variable_count = channel_count + 1;  // and XMLStopSND

    // The GaugeSound stand-in is loaded first, by path, so that the bridge finds it the way it
    // finds a library that another component of the simulator loaded.
    GaugeFrames(const std::string& module_path, const std::string& gauge_sound_path);

    // The sound bridge's pre-update.
    void sound_frame();
    // Writes a command into XMLSND1 .. XMLSNDcount, as other gauges would between frames.
    void command_channels(int count, double command);
    // What the bridge's channel cycle needs of the host and nothing else: 201 lookups, 201 reads
    // and 201 writes through the same services table.
    void sound_baseline();

    // An engine monitor's pre-update and then every callback of its elements.
    void monitor_frame(int engine);
    // The monitor's five refreshes alone.
    void monitor_baseline(int engine);

    SubstituteHost& host() { return host_; }

private:
    void* gauge_sound_;
    SubstituteHost host_;
    GaugeHeader& sound_gauge_;
    std::array<GaugeHeader*, 2> monitors_;
    std::array<std::vector<ElementCallback>, 2> monitor_callbacks_;
    std::array<std::array<ModuleVar, 5>, 2> baseline_vars_;
    std::vector<std::string> command_names_;
    std::array<int32_t, command_variable_count> command_ids_{};
    std::array<double, command_variable_count> command_values_{};
};
