// SPDX-License-Identifier: MIT
#pragma once
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "input_error.h"
#include "pixel_geometry.h"

namespace kestrawing::scenario {

// A run of the panel told as a timeline, read from a JSON file (the format is in docs/bench.md).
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
    std::string where;           // its JSON path, for messages found while running
    double time = 0.0;           // seconds of scenario time
    double until = 0.0;          // ramps
    int32_t token = 0;           // set and ramp
    double value = 0.0;          // set and write; ramps start from "from"
    double to = 0.0;             // ramps
    std::string name;            // button tooltip, variable, capture, or the gauge of a point click
    module::PixelPoint point{};  // point clicks
    bool on = false;             // panel_visible and night
};

struct Scenario {
    std::string file;
    std::string name;  // names the output folder
    std::string description;
    double duration = 0.0;
    std::vector<std::string> watch;     // named variables shown in the element trace
    std::vector<ScenarioEvent> events;  // in time order; equal times keep the file's order
};

// A scenario or a session's events that break the format.
class ScenarioError : public InputError {
public:
    using InputError::InputError;
};

// Longer runs are refused: a day of scenario time is 1,555,200 frames.
constexpr double max_scenario_seconds = 24 * 60 * 60;
// Scenario and capture names become file names: the staging folder ".<name>.partial" must stay
// within what file systems allow.
constexpr size_t max_file_name_length = 255;
constexpr size_t max_name_length = max_file_name_length - 9;

// The reader (scenario_reader.cpp); scenario_writer.h writes a scenario back in the same form.
Scenario parse_scenario(std::string_view text, const std::string& file);  // throws ScenarioError
Scenario read_scenario_file(const std::filesystem::path& file);           // throws ScenarioError

// Events without times, as a JSON array, for a live session that applies them at its next
// frame. Same rules and message form as a scenario's events; `source` stands for the file.
// Each event's time is 0; a ramp's "until" counts seconds from the frame it applies at.
std::vector<ScenarioEvent> parse_untimed_events(std::string_view text, const std::string& source);

// Why a name cannot name a file on every system the tools run on ("letters, digits, ..."), or
// empty when it can: letters, digits, '-' and '_', not a Windows device name such as CON or COM1.
std::string name_fault(std::string_view name);
// Upper case, for names compared as a case-insensitive file system would.
std::string folded(std::string name);

}  // namespace kestrawing::scenario
