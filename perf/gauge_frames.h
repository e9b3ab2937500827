// SPDX-License-Identifier: MIT
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "element_callbacks.h"
#include "floor_module.h"
#include "sound_variable_names.h"
#include "substitute_host.h"

namespace kestrawing::perf {

// One frame of each gauge as the panel host runs it, and the floors each stands beside, on a
// substitute host with recording off. A floor does the host and platform work the gauge's
// behaviour requires and nothing else, from the floor module (perf/floor_module.h). The
// benchmarks, the paired timing and the callgrind driver share these so all measure the same
// work.
class GaugeFrames {
public:
    static constexpr int channel_count = sound_bridge::sound_channel_count;
    static constexpr int command_variable_count = sound_bridge::sound_command_variable_count;

    // The GaugeSound stand-in is loaded by path before the first update, so that the bridge finds
    // it the way it finds a library that another component of the simulator loaded. The floor
    // module stays loaded for the life of the program. Throws std::runtime_error.
    GaugeFrames(const std::string& module_path, const std::string& gauge_sound_path,
                const std::string& floor_module_path);

    // The sound bridge's pre-update.
    void sound_frame();
    // Writes a command into XMLSND1 .. XMLSNDcount, as other gauges would between frames.
    void command_channels(int count, double command);
    // What an idle pre-update cannot do without: find GaugeSound and its three exports with the
    // platform's own calls, publish PanelViewActive (3 host calls), then 201 lookups and reads
    // and 201 writes, with the names and values laid out as the module's are.
    void sound_floor();
    // The bridge's host calls alone: its 603 named-variable calls, made from the program.
    void sound_host_calls();

    // An engine monitor's pre-update and then every callback of its elements.
    void monitor_frame(int engine);
    // The monitor's five refreshes, then the host's dispatch of each of its element callbacks
    // to a callback that does nothing, on copies of its element records.
    void monitor_floor(int engine);
    // The monitor's host calls alone: its five refreshes, made from the program.
    void monitor_refreshes(int engine);

    host::SubstituteHost& host() { return host_; }

private:
    // A copy of one element record whose callbacks do nothing.
    union IdleElement {
        module::ElementHeader header;
        module::StringElement string;
        module::SliderElement slider;
        module::MovingImageElement moving_image;
    };

    host::SubstituteHost host_;
    FloorModuleEntries& floor_module_;
    module::GaugeHeader& sound_gauge_;
    std::array<module::GaugeHeader*, 2> monitors_;
    std::array<std::vector<host::ElementCallback>, 2> monitor_callbacks_;
    std::array<std::vector<IdleElement>, 2> idle_elements_;
    std::array<std::vector<host::ElementCallback>, 2> idle_callbacks_;
    std::array<std::array<module::ModuleVar, 5>, 2> floor_vars_;
    std::array<FloorCommand, command_variable_count> floor_commands_{};
    alignas(16) char panel_view_active_name_[sizeof(sound_bridge::panel_view_active_name)] = {};
    std::array<int32_t, command_variable_count> command_ids_{};
    void* bound_gauge_sound_[4] = {};
};

}  // namespace kestrawing::perf
