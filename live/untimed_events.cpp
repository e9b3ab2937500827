// SPDX-License-Identifier: MIT
#include "live/untimed_events.h"

#include <nlohmann/json.hpp>

using nlohmann::json;

// Gives every event object a "t" of 0 and wraps the list as "events", so that parse_scenario can
// do the checking. The added "/events" is then cut from positions and error messages, so
// "/events/0/value" reads "/0/value" as in the caller's own text.
std::vector<ScenarioEvent> parse_untimed_events(std::string_view text, const std::string& source) {
    json events;
    try {
        events = json::parse(text);
    } catch (const json::parse_error& error) {
        std::string detail = error.what();
        // The library's message opens with its own error id and position; the text after the first
        // ": " is the reason.
        const size_t colon = detail.find(": ");
        if (colon != std::string::npos) detail = detail.substr(colon + 2);
        throw ScenarioError(source + ": not valid JSON: " + detail);
    }
    if (!events.is_array())
        throw ScenarioError(source + ": /: expected a list of events, got " + events.dump().substr(0, 40));
    for (size_t i = 0; i < events.size(); ++i) {
        json& event = events[i];
        // Passed on unchanged, for parse_scenario to judge.
        if (!event.is_object()) continue;
        if (event.contains("t"))
            throw ScenarioError(source + ": /" + std::to_string(i) +
                                "/t: unknown field; these events apply at the next frame");
        event["t"] = 0;
    }
    try {
        std::vector<ScenarioEvent> parsed = parse_scenario(json{{"events", events}}.dump(), source).events;
        // Drops seven characters: "/events/2" becomes "/2".
        for (ScenarioEvent& event : parsed) event.where = event.where.substr(std::string("/events").size());
        return parsed;
    } catch (const ScenarioError& error) {
        std::string message = error.what();
        const std::string prefix = source + ": /events";
        if (message.rfind(prefix, 0) == 0) message = source + ": " + message.substr(prefix.size());
        throw ScenarioError(message);
    }
}
