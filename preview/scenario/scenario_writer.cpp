// SPDX-License-Identifier: MIT
#include "scenario_writer.h"

#include "token_names.h"
#include "trace_format.h"

namespace kestrawing::scenario {

using nlohmann::json;

namespace {

// Walks token_names in order, so if two names shared a token, the first would be written. A token
// without a name falls through to hex text.
json token_json(int32_t token) {
    for (const TokenName& name : token_names)
        if (name.token == token) return name.name;
    // The cast keeps a negative token's 32-bit pattern, so -1 is passed on as 0xFFFFFFFF; "0x..."
    // text is a form token_from_name accepts.
    return hex(static_cast<uint32_t>(token), 1);
}

}  // namespace

// The keys tell the kinds apart: "click" holds a plain string for a button but an object for a
// point on a gauge, and "value" goes with either "set" or "write".
json event_json(const ScenarioEvent& event) {
    json entry = {{"t", event.time}};
    switch (event.kind) {
        case EventKind::set_token:
            entry["set"] = token_json(event.token);
            entry["value"] = event.value;
            break;
        case EventKind::ramp_token:
            entry["until"] = event.until;
            entry["ramp"] = token_json(event.token);
            entry["from"] = event.value;
            entry["to"] = event.to;
            break;
        case EventKind::click_button: entry["click"] = event.name; break;
        case EventKind::click_point:
            entry["click"] = {{"gauge", event.name}, {"x", event.point.x}, {"y", event.point.y}};
            break;
        case EventKind::write_variable:
            entry["write"] = event.name;
            entry["value"] = event.value;
            break;
        case EventKind::panel_visible: entry["panel_visible"] = event.on; break;
        case EventKind::night: entry["night"] = event.on; break;
        case EventKind::capture: entry["capture"] = event.name; break;
    }
    return entry;
}

json scenario_json(const Scenario& scenario) {
    json root = {{"name", scenario.name}};
    if (!scenario.description.empty()) root["description"] = scenario.description;
    root["duration"] = scenario.duration;
    if (!scenario.watch.empty()) root["watch"] = scenario.watch;
    // Made an array from the start, because a default json value would be written as null for a
    // scenario without events.
    json events = json::array();
    for (const ScenarioEvent& event : scenario.events) events.push_back(event_json(event));
    root["events"] = std::move(events);
    return root;
}

}  // namespace kestrawing::scenario
