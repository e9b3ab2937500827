// SPDX-License-Identifier: MIT
#pragma once
#include "element_records.h"
#include "host_panel_services.h"
#include "sound_variable_names.h"

// The floors' own library. A gauge makes its host and platform calls from a loaded library, and
// calls made from there cost measurably more than the same calls made from the program itself
// (natively about 7 % on the sound bridge's 606 calls), so the floors make theirs from a library
// too, built as the module is. It exports one record, floor_module_entries.
constexpr const char* floor_module_record = "floor_module_entries";

// A command variable laid out as the module lays out its own.
struct FloorCommand {
    alignas(16) char name[sizeof(kestrawing::sound_bridge::stop_all_name)];  // the longest command name
    int32_t id;
    double value;
};

struct FloorModuleEntries {
    // Written by the host; read at every call, as the module reads its ImportTable.
    kestrawing::module::HostPanelServices* services;
    // Binds GaugeSound and its three exports with the platform's own calls into bound[0..3],
    // publishes PanelViewActive, then finds and reads each command and writes each back.
    void (*sound_floor)(FloorCommand* commands, int count, const char* panel_view_active_name, void** bound);
    void (*refresh)(kestrawing::module::ModuleVar* vars, int count);
    // Element callbacks that do nothing.
    kestrawing::module::StringCallback idle_string;
    kestrawing::module::SliderCallback idle_slider;
    kestrawing::module::MovingImageCallback idle_moving_image;
};
