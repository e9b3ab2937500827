// SPDX-License-Identifier: MIT
#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "module/pixel_geometry.h"

// A run of the panel told as a timeline, read from a JSON file (the format is in the README).
enum class EventKind {
    set_token,       // "set": token, "value"
    ramp_token,      // "ramp": token, "from", "to", from "t" to "until"
    click_button,    // "click": tooltip of a button
    click_point,     // "click": {"gauge", "x", "y"}
    write_variable,  // "write": named variable, "value"
    panel_visible,   // "panel_visible": true or false
    night,           // "night": true or false
    capture,         // "capture": a name for the pictures of that moment
};

struct ScenarioEvent {
    EventKind kind = EventKind::set_token;
    std::string where;    // its JSON path, for messages found while running
    double time = 0.0;    // seconds of scenario time
    double until = 0.0;   // ramps
    int32_t token = 0;    // set and ramp
    double value = 0.0;   // set and write; ramps start from "from"
    double to = 0.0;      // ramps
    std::string name;     // button tooltip, variable, capture, or the gauge of a point click
    PixelPoint point{};   // point clicks
    bool on = false;      // panel_visible and night
};

struct Scenario {
    std::string file;
    std::string name;  // names the output folder
    std::string description;
    double duration = 0.0;
    std::vector<std::string> watch;     // named variables shown in the element trace
    std::vector<ScenarioEvent> events;  // in time order; equal times keep the file's order
};

// Names the file, where in it, and what was expected.
class ScenarioError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

Scenario parse_scenario(std::string_view text, const std::string& file);  // throws ScenarioError
Scenario read_scenario_file(const std::string& path);                     // throws ScenarioError
