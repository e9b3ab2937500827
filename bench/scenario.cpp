// SPDX-License-Identifier: MIT
#include "bench/scenario.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "bench/token_names.h"
#include "bench/trace_format.h"

using nlohmann::json;

namespace {

// Turns parsed JSON into a Scenario and stops at the first problem. A JSON value does not know
// where it stands in the document, so each method is handed the path of its object and adds the
// key, which gives messages such as "/events/3/until: missing".
class Reader {
public:
    explicit Reader(const std::string& file) : file_(file) {}

    // The root's path is empty so that adding "/name" gives "/name" and not "//name"; only a
    // message about the root itself needs the lone slash.
    [[noreturn]] void fail(const std::string& path, const std::string& message) const {
        throw ScenarioError(file_ + ": " + (path.empty() ? "/" : path) + ": " + message);
    }

    // Keeps messages short: a value of 41 characters or more is cut to 37 and three dots, 40 in
    // all.
    static std::string shown(const json& value) {
        std::string text = value.dump();
        return text.size() > 40 ? text.substr(0, 37) + "..." : text;
    }

    // Refuses unknown fields, so that a misspelt optional one such as "duratoin" is reported and
    // not silently ignored.
    void only_keys(const json& object, const std::string& path,
                   std::initializer_list<const char*> allowed) const {
        for (const auto& item : object.items()) {
            if (std::none_of(allowed.begin(), allowed.end(),
                             [&](const char* key) { return item.key() == key; })) {
                std::string list;
                for (const char* key : allowed) list += std::string(list.empty() ? "" : ", ") + key;
                fail(path + "/" + item.key(), "unknown field; expected one of " + list);
            }
        }
    }

    // Returns a reference into the object, which must outlive it.
    const json& field(const json& object, const std::string& path, const char* key) const {
        if (!object.contains(key)) fail(path + "/" + key, "missing");
        return object.at(key);
    }

    double number(const json& object, const std::string& path, const char* key) const {
        const json& value = field(object, path, key);
        if (!value.is_number()) fail(path + "/" + key, "expected a number, got " + shown(value));
        return value.get<double>();
    }

    double seconds(const json& object, const std::string& path, const char* key) const {
        const double value = number(object, path, key);
        // Written as a negation so that NaN fails too. Infinity is refused because frame_at could
        // not turn it into a frame number.
        if (!(value >= 0.0) || !std::isfinite(value))
            fail(path + "/" + key, "expected seconds, 0 or more, got " + shown(object.at(key)));
        return value;
    }

    int integer(const json& object, const std::string& path, const char* key) const {
        const json& value = field(object, path, key);
        // The check goes by how the number is written: 3 passes, while 3.0 is stored as floating
        // point and is refused.
        if (!value.is_number_integer())
            fail(path + "/" + key, "expected a whole number of pixels, got " + shown(value));
        return value.get<int>();
    }

    std::string text(const json& object, const std::string& path, const char* key) const {
        const json& value = field(object, path, key);
        if (!value.is_string() || value.get<std::string>().empty())
            fail(path + "/" + key, "expected a non-empty string, got " + shown(value));
        return value.get<std::string>();
    }

    bool boolean(const json& object, const std::string& path, const char* key) const {
        const json& value = field(object, path, key);
        if (!value.is_boolean()) fail(path + "/" + key, "expected true or false, got " + shown(value));
        return value.get<bool>();
    }

    // Accepts a number or a string. A number must be positive and fit 32 bits; a string is looked
    // up by token_from_name. Whatever matches neither reaches fail, which never returns, so no
    // return follows it.
    int32_t token(const json& object, const std::string& path, const char* key) const {
        const json& value = field(object, path, key);
        // Compared as 64 bits before narrowing, so that a number just above INT32_MAX is refused
        // and does not wrap.
        if (value.is_number_integer() && value.get<int64_t>() > 0 && value.get<int64_t>() <= INT32_MAX)
            return value.get<int32_t>();
        if (value.is_string())
            if (const auto token = token_from_name(value.get<std::string>())) return *token;
        fail(path + "/" + key, "expected a simulator token (" + token_name_list() +
                                   ", or a number such as \"0x237\"), got " + shown(value));
    }

    // Finds the action first, because it decides which other fields are allowed and what they
    // mean. Fields the action does not use keep their defaults, which scenario() relies on for
    // "until".
    ScenarioEvent event(const json& entry, const std::string& path) const {
        if (!entry.is_object()) fail(path, "expected an event object, got " + shown(entry));
        static const char* const kinds[] = {"set", "ramp", "click", "write", "panel_visible", "night",
                                            "capture"};
        std::vector<const char*> present;
        for (const char* kind : kinds)
            if (entry.contains(kind)) present.push_back(kind);
        // An entry with both "set" and "click" is refused, since the two would share one time and
        // one set of fields with no order between them.
        if (present.size() != 1)
            fail(path, std::string(present.empty() ? "no" : "more than one") +
                           " action; expected exactly one of set, ramp, click, write, "
                           "panel_visible, night, capture");
        const std::string kind = present.front();

        ScenarioEvent event;
        // Kept because the events are sorted later: the path still gives the place in the file
        // when ScenarioDriver::check finds a problem.
        event.where = path;
        event.time = seconds(entry, path, "t");
        if (kind == "set") {
            only_keys(entry, path, {"t", "set", "value"});
            event.kind = EventKind::set_token;
            event.token = token(entry, path, "set");
            event.value = number(entry, path, "value");
        } else if (kind == "ramp") {
            only_keys(entry, path, {"t", "until", "ramp", "from", "to"});
            event.kind = EventKind::ramp_token;
            event.token = token(entry, path, "ramp");
            event.until = seconds(entry, path, "until");
            // Equal times are refused as well, because ScenarioDriver::apply_ramps divides by the
            // difference.
            if (!(event.until > event.time))
                fail(path + "/until", "expected a time after \"t\", got " + shown(entry.at("until")));
            event.value = number(entry, path, "from");
            event.to = number(entry, path, "to");
        } else if (kind == "click") {
            only_keys(entry, path, {"t", "click"});
            const json& target = entry.at("click");
            // An object clicks a point of a named gauge; a string clicks a button by its tooltip,
            // and the gauge is then found by the driver.
            if (target.is_object()) {
                const std::string at = path + "/click";
                only_keys(target, at, {"gauge", "x", "y"});
                event.kind = EventKind::click_point;
                event.name = text(target, at, "gauge");
                event.point = {integer(target, at, "x"), integer(target, at, "y")};
            } else {
                event.kind = EventKind::click_button;
                if (!target.is_string() || target.get<std::string>().empty())
                    fail(path + "/click", "expected a button's tooltip such as \"eng1_step\", or "
                                          "{\"gauge\", \"x\", \"y\"}, got " + shown(target));
                event.name = target.get<std::string>();
            }
        } else if (kind == "write") {
            only_keys(entry, path, {"t", "write", "value"});
            event.kind = EventKind::write_variable;
            event.name = text(entry, path, "write");
            event.value = number(entry, path, "value");
        } else if (kind == "panel_visible" || kind == "night") {
            only_keys(entry, path, {"t", kind == "night" ? "night" : "panel_visible"});
            event.kind = kind == "night" ? EventKind::night : EventKind::panel_visible;
            // The action's key is itself the field that holds the flag, so kind serves as the key
            // here.
            event.on = boolean(entry, path, kind.c_str());
        } else {
            only_keys(entry, path, {"t", "capture"});
            event.kind = EventKind::capture;
            event.name = file_name_part(entry, path, "capture");
        }
        return event;
    }

    // Names that become file names: letters, digits, '-' and '_'.
    std::string file_name_part(const json& object, const std::string& path, const char* key) const {
        const std::string value = text(object, path, key);
        // The cast is needed because isalnum is undefined for negative char values, which bytes
        // outside ASCII can be. Without dots or slashes the result stays a single path component.
        if (!std::all_of(value.begin(), value.end(),
                         [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_'; }))
            fail(path + "/" + key, "expected letters, digits, '-' or '_' only, got " + shown(object.at(key)));
        return value;
    }

    // Reads the optional fields, then the events in file order, and sorts by time only at the end,
    // so that the paths in messages count entries as the file does.
    Scenario scenario(const json& root) const {
        if (!root.is_object()) fail("", "expected an object with \"events\", got " + shown(root));
        only_keys(root, "", {"name", "description", "duration", "watch", "events"});
        Scenario scenario;
        scenario.file = file_;
        // Without a name, the file's name less its extension is used: runs/climb.json gives climb.
        scenario.name = root.contains("name") ? file_name_part(root, "", "name")
                                              : std::filesystem::path(file_).stem().string();
        if (root.contains("description")) scenario.description = text(root, "", "description");
        if (root.contains("watch")) {
            const json& watch = root.at("watch");
            if (!watch.is_array()) fail("/watch", "expected a list of named variables, got " + shown(watch));
            for (size_t i = 0; i < watch.size(); ++i) {
                if (!watch[i].is_string() || watch[i].get<std::string>().empty())
                    fail("/watch/" + std::to_string(i), "expected a named variable, got " + shown(watch[i]));
                scenario.watch.push_back(watch[i].get<std::string>());
            }
        }
        const json& events = field(root, "", "events");
        if (!events.is_array()) fail("/events", "expected a list of events, got " + shown(events));
        std::set<std::string> captures;
        double last = 0.0;
        for (size_t i = 0; i < events.size(); ++i) {
            const std::string path = "/events/" + std::to_string(i);
            ScenarioEvent event = this->event(events[i], path);
            // insert reports false for a name already present. Pictures are named after their
            // capture, so two of the same name would claim the same files.
            if (event.kind == EventKind::capture && !captures.insert(event.name).second)
                fail(path + "/capture", "the capture name \"" + event.name + "\" is used twice");
            // Takes the largest time over the whole list, as the file need not be in time order. A
            // ramp from 1 to 5 followed by a set at 3 gives 5. For other events until is 0 and
            // changes nothing.
            last = std::max({last, event.time, event.until});
            scenario.events.push_back(std::move(event));
        }
        // The default ends the run with its last event or ramp; with no events it is 0, which
        // still gives one frame.
        scenario.duration = root.contains("duration") ? seconds(root, "", "duration") : last;
        if (scenario.duration < last)
            fail("/duration", "expected at least " + shortest(last) +
                                  " seconds, the time of the last event, got " + shown(root.at("duration")));
        // ScenarioDriver::run goes through the events once and needs them in time order. The
        // stable sort keeps file order for equal times, so of two sets of one token at the same
        // time the later entry wins.
        std::stable_sort(scenario.events.begin(), scenario.events.end(),
                         [](const ScenarioEvent& a, const ScenarioEvent& b) { return a.time < b.time; });
        return scenario;
    }

private:
    std::string file_;
};

std::string syntax_error(std::string_view text, const std::string& file, const json::parse_error& error) {
    // The minimum covers an error at the end of the text, where the position can lie past the last
    // byte.
    const size_t end = std::min(text.size(), error.byte == 0 ? 0 : error.byte - 1);
    size_t line = 1, column = 1;
    for (size_t i = 0; i < end; ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    std::string detail = error.what();
    // Drops the library's prefix up to the first colon and space, since it repeats the position
    // already given.
    const size_t colon = detail.find(": ");
    if (colon != std::string::npos) detail = detail.substr(colon + 2);
    return file + ":" + std::to_string(line) + ":" + std::to_string(column) + ": not valid JSON: " + detail;
}

}  // namespace

Scenario parse_scenario(std::string_view text, const std::string& file) {
    json root;
    try {
        // Only syntax errors need translating here; Reader throws ScenarioError itself.
        root = json::parse(text);
    } catch (const json::parse_error& error) {
        throw ScenarioError(syntax_error(text, file, error));
    }
    return Reader(file).scenario(root);
}

Scenario read_scenario_file(const std::string& path) {
    // Binary mode leaves line ends untouched, so that the parser's byte positions match the file.
    std::ifstream in(path, std::ios::binary);
    if (!in) throw ScenarioError(path + ": cannot open the scenario file");
    std::ostringstream text;
    text << in.rdbuf();
    return parse_scenario(text.str(), path);
}
