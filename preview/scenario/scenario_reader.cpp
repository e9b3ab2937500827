// SPDX-License-Identifier: MIT
#include "scenario.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "shown_text.h"
#include "strict_json.h"
#include "token_names.h"
#include "trace_format.h"

namespace kestrawing::scenario {

using nlohmann::json;

namespace {

// Reads scenario files and live event lists from JSON into checked events, refusing input at the
// first fault with a message that carries the source and the JSON path. The reader class holds the
// typed field checks and the walk over the root. For each event it finds the one action present in
// a table of forms, checks the keys against that form and lets the form's function fill in the
// rest. A whole scenario is then checked for its duration and for repeated captures and sorted by
// time, while a live list keeps its given order. The naming rules at the end serve output names
// and file checks.
class Reader {
public:
    explicit Reader(const std::string& file) : file_(file) {}

    // An empty path stands for the document's root and is shown as "/". A missing time in the
    // third event of a.json reads "a.json: /events/2/t: missing".
    [[noreturn]] void fail(const std::string& path, const std::string& message) const {
        throw ScenarioError(file_ + ": " + (path.empty() ? "/" : path) + ": " + message);
    }

    // Refuses the first key that is not in the list, and shows the list in the order given. It
    // does not notice absent keys; field() reports those when a value is read.
    void only_keys(const json& object, const std::string& path, std::vector<const char*> allowed) const {
        for (const auto& item : object.items()) {
            if (std::none_of(allowed.begin(), allowed.end(), [&](const char* key) { return item.key() == key; })) {
                std::string list;
                for (const char* key : allowed) list += std::string(list.empty() ? "" : ", ") + key;
                fail(path + "/" + path_key(item.key()), "unknown field; expected one of " + list);
            }
        }
    }

    // The reference points into the parsed document, so it must not outlive it.
    const json& field(const json& object, const std::string& path, const char* key) const {
        if (!object.contains(key)) fail(path + "/" + key, "missing");
        return object.at(key);
    }

    double number(const json& object, const std::string& path, const char* key) const {
        const json& value = field(object, path, key);
        if (!value.is_number()) fail(path + "/" + key, "expected a number, got " + shown_json(value));
        return value.get<double>();
    }

    double seconds_field(const json& object, const std::string& path, const char* key) const {
        const double value = number(object, path, key);
        // Written as a negated comparison so that a NaN, for which every comparison is false,
        // would be refused too.
        if (!(value >= 0.0) || value > max_scenario_seconds)
            fail(path + "/" + key, "expected seconds from 0 to " + shortest(max_scenario_seconds) +
                                       " (24 hours), got " + shown_json(object.at(key)));
        return value;
    }

    int32_t pixel(const json& object, const std::string& path, const char* key) const {
        const json& value = field(object, path, key);
        // Unsigned first: a large unsigned number read as signed would wrap into range.
        bool in_range = false;
        // For example, 18446744073709551615 read as a signed 64-bit number is -1, which would pass
        // the range test below. A fraction such as 3.0 is neither kind of integer and is refused.
        if (value.is_number_unsigned())
            in_range = value.get<uint64_t>() <= INT32_MAX;
        else if (value.is_number_integer())
            in_range = value.get<int64_t>() >= INT32_MIN && value.get<int64_t>() <= INT32_MAX;
        if (!in_range)
            fail(path + "/" + key, "expected a whole number of pixels from " + std::to_string(INT32_MIN) + " to " +
                                       std::to_string(INT32_MAX) + ", got " + shown_json(value));
        return value.get<int32_t>();
    }

    std::string text(const json& object, const std::string& path, const char* key) const {
        const json& value = field(object, path, key);
        if (!value.is_string() || value.get<std::string>().empty())
            fail(path + "/" + key, "expected a non-empty string, got " + shown_json(value));
        return value.get<std::string>();
    }

    bool boolean(const json& object, const std::string& path, const char* key) const {
        const json& value = field(object, path, key);
        if (!value.is_boolean()) fail(path + "/" + key, "expected true or false, got " + shown_json(value));
        return value.get<bool>();
    }

    int32_t token(const json& object, const std::string& path, const char* key) const {
        const json& value = field(object, path, key);
        // Here an unsigned number too large for 64 signed bits turns negative and fails the first
        // comparison, so no separate unsigned case is needed. Zero is refused as well.
        if (value.is_number_integer() && value.get<int64_t>() > 0 && value.get<int64_t>() <= INT32_MAX)
            return value.get<int32_t>();
        // A string that names no token falls through to the same refusal as a value of the wrong
        // type.
        if (value.is_string())
            if (const auto token = token_from_name(value.get<std::string>())) return *token;
        fail(path + "/" + key, "expected a simulator token (" + token_name_list() +
                                   ", or a number such as \"0x237\"), got " + shown_json(value));
    }

    // A scenario's events carry their time "t"; a live session's apply at its next frame, and a
    // ramp's "until" then counts from that frame. Defined below, after the table of the kinds.
    ScenarioEvent event(const json& entry, const std::string& path, bool timed) const;

    // Applied to names that end up as file names. The general text check comes first, so an empty
    // string is refused there and name_fault sees only non-empty ones.
    std::string file_name_part(const json& object, const std::string& path, const char* key) const {
        const std::string value = text(object, path, key);
        if (const std::string fault = name_fault(value); !fault.empty())
            fail(path + "/" + key, "expected " + fault + ", got " + shown_json(object.at(key)));
        return value;
    }

    // Without "name" the file's own name names the output, under the same rule.
    std::string name_of(const json& root) const {
        if (root.contains("name")) return file_name_part(root, "", "name");
        const std::string stem = std::filesystem::path(file_).stem().string();
        // The fault is reported at "/name" although the field is absent, because adding it is the
        // remedy the message gives. The stem is cut to 40 bytes to keep that message short.
        if (const std::string fault = name_fault(stem); !fault.empty())
            fail("/name", "missing, and the file name \"" + stem.substr(0, 40) + "\" cannot name the output folder (" +
                              fault + "); set \"name\"");
        return stem;
    }

    Scenario scenario(const json& root) const {
        if (!root.is_object()) fail("", "expected an object with \"events\", got " + shown_json(root));
        // Checked before any field is read, so a misspelt optional field such as "duraton" is
        // refused and not silently ignored.
        only_keys(root, "", {"name", "description", "duration", "watch", "events"});
        Scenario scenario;
        scenario.file = file_;
        scenario.name = name_of(root);
        if (root.contains("description")) scenario.description = text(root, "", "description");
        if (root.contains("watch")) {
            const json& watch = root.at("watch");
            if (!watch.is_array()) fail("/watch", "expected a list of named variables, got " + shown_json(watch));
            for (size_t i = 0; i < watch.size(); ++i) {
                if (!watch[i].is_string() || watch[i].get<std::string>().empty())
                    fail("/watch/" + std::to_string(i), "expected a named variable, got " + shown_json(watch[i]));
                scenario.watch.push_back(watch[i].get<std::string>());
            }
        }
        const json& events = field(root, "", "events");
        if (!events.is_array()) fail("/events", "expected a list of events, got " + shown_json(events));
        // Holds capture names in upper case, so "Climb" and "climb" count as the same name: their
        // files would collide on a case-insensitive file system.
        std::set<std::string> captures;
        double last = 0.0;
        for (size_t i = 0; i < events.size(); ++i) {
            const std::string path = "/events/" + std::to_string(i);
            ScenarioEvent event = this->event(events[i], path, true);
            if (event.kind == EventKind::capture && !captures.insert(folded(event.name)).second)
                fail(path + "/capture", "the capture name \"" + event.name + "\" is used twice");
            // A ramp counts by its end: an event at 5 and a ramp from 2 until 30 make last 30. For
            // the other kinds until stays 0 and has no effect.
            last = std::max({last, event.time, event.until});
            scenario.events.push_back(std::move(event));
        }
        // Without a stated duration the run ends with its last event. The comparison below can
        // then not fail, so its message may read "duration" from the root without asking whether
        // it exists.
        scenario.duration = root.contains("duration") ? seconds_field(root, "", "duration") : last;
        if (scenario.duration < last)
            fail("/duration", "expected at least " + shortest(last) + " seconds, the time of the last event, got " +
                                  shown_json(root.at("duration")));
        // Sorted only after all checks, so the paths in messages and in each event's where keep
        // the positions of the file. The sort must be stable, because events at equal times apply
        // in file order.
        std::stable_sort(scenario.events.begin(), scenario.events.end(),
                         [](const ScenarioEvent& a, const ScenarioEvent& b) { return a.time < b.time; });
        return scenario;
    }

    // The root is the list itself, so paths start at "/0" and not at "/events/0". The list is
    // neither sorted nor checked for repeated capture names.
    std::vector<ScenarioEvent> untimed_events(const json& root) const {
        if (!root.is_array()) fail("", "expected a list of events, got " + shown_json(root));
        std::vector<ScenarioEvent> events;
        for (size_t i = 0; i < root.size(); ++i) events.push_back(event(root[i], "/" + std::to_string(i), false));
        return events;
    }

private:
    // Besides prefixing every message, this is the path whose stem names a scenario that has no
    // "name" of its own.
    std::string file_;
};

// An event's place in its file, what each kind's reader reads its fields from.
struct EventSource {
    const Reader& reader;
    const json& entry;
    const std::string& path;
    bool timed;
};

void read_set(const EventSource& in, ScenarioEvent& event) {
    event.kind = EventKind::set_token;
    event.token = in.reader.token(in.entry, in.path, "set");
    event.value = in.reader.number(in.entry, in.path, "value");
}

void read_ramp(const EventSource& in, ScenarioEvent& event) {
    event.kind = EventKind::ramp_token;
    event.token = in.reader.token(in.entry, in.path, "ramp");
    event.until = in.reader.seconds_field(in.entry, in.path, "until");
    // Relies on the event's time having been set before this runs. Untimed events keep time 0, so
    // there until must simply be above 0; a ramp of zero length is refused in both cases.
    if (!(event.until > event.time))
        in.reader.fail(in.path + "/until",
                       std::string(in.timed ? "expected a time after \"t\"" : "expected seconds after now") + ", got " +
                           shown_json(in.entry.at("until")));
    // The start value shares the field that a set event uses for its value, and only the end value
    // has a field of its own.
    event.value = in.reader.number(in.entry, in.path, "from");
    event.to = in.reader.number(in.entry, in.path, "to");
}

// A button by its tooltip, or a point of a gauge's face.
void read_click(const EventSource& in, ScenarioEvent& event) {
    const json& target = in.entry.at("click");
    const std::string at = in.path + "/click";
    // The type of the value decides the kind: an object is a point on a gauge, and anything else
    // must be a non-empty string. The object's keys need their own check here, since the event's
    // key check looks only at the outer level.
    if (target.is_object()) {
        in.reader.only_keys(target, at, {"gauge", "x", "y"});
        event.kind = EventKind::click_point;
        event.name = in.reader.text(target, at, "gauge");
        event.point = {in.reader.pixel(target, at, "x"), in.reader.pixel(target, at, "y")};
        return;
    }
    event.kind = EventKind::click_button;
    if (!target.is_string() || target.get<std::string>().empty())
        in.reader.fail(at, "expected a button's tooltip such as \"eng1_step\", or {\"gauge\", \"x\", \"y\"}, got " +
                               shown_json(target));
    event.name = target.get<std::string>();
}

void read_write(const EventSource& in, ScenarioEvent& event) {
    event.kind = EventKind::write_variable;
    event.name = in.reader.text(in.entry, in.path, "write");
    event.value = in.reader.number(in.entry, in.path, "value");
}

void read_panel_visible(const EventSource& in, ScenarioEvent& event) {
    event.kind = EventKind::panel_visible;
    event.on = in.reader.boolean(in.entry, in.path, "panel_visible");
}

void read_night(const EventSource& in, ScenarioEvent& event) {
    event.kind = EventKind::night;
    event.on = in.reader.boolean(in.entry, in.path, "night");
}

void read_capture(const EventSource& in, ScenarioEvent& event) {
    event.kind = EventKind::capture;
    // Held to the file name rule, unlike the tooltips and variable names of the other kinds,
    // because the capture's name becomes a file name.
    event.name = in.reader.file_name_part(in.entry, in.path, "capture");
}

// Each kind of event: the field that names it (its action), every field it takes besides "t" in
// the order a refusal lists them, and the reader of those fields.
struct EventForm {
    const char* action;
    std::vector<const char*> fields;
    void (*read)(const EventSource& in, ScenarioEvent& event);
};

// A new kind needs a row here and a read function that sets the event's kind. The action must be
// repeated among the fields, since the event's keys are checked against that list alone. Actions
// must also be unique: one that served as a plain field of another kind would make such events
// count as having two actions.
const EventForm event_forms[] = {
    {"set", {"set", "value"}, read_set},
    {"ramp", {"until", "ramp", "from", "to"}, read_ramp},
    {"click", {"click"}, read_click},
    {"write", {"write", "value"}, read_write},
    {"panel_visible", {"panel_visible"}, read_panel_visible},
    {"night", {"night"}, read_night},
    {"capture", {"capture"}, read_capture},
};

// Every field some kind takes, the actions first: what an event without an action is checked
// against.
std::vector<const char*> every_event_field(bool timed) {
    std::vector<const char*> fields;
    for (const EventForm& form : event_forms) fields.push_back(form.action);
    // Fields shared by several kinds, such as "value", are added once. The text is compared,
    // because equal literals need not share an address.
    for (const EventForm& form : event_forms)
        for (const char* field : form.fields)
            if (std::none_of(fields.begin(), fields.end(),
                             [&](const char* known) { return std::strcmp(known, field) == 0; }))
                fields.push_back(field);
    if (timed) fields.push_back("t");
    return fields;
}

ScenarioEvent Reader::event(const json& entry, const std::string& path, bool timed) const {
    if (!entry.is_object()) fail(path, "expected an event object, got " + shown_json(entry));
    // All matches are collected, not just the first, so that an event holding both "set" and
    // "ramp" is refused instead of losing one of them.
    std::vector<const EventForm*> present;
    for (const EventForm& form : event_forms)
        if (entry.contains(form.action)) present.push_back(&form);
    // A misspelt action is the likeliest reason for none, so name what was given.
    if (present.empty()) only_keys(entry, path, every_event_field(timed));
    // No action can still be the case here: {"t": 1, "value": 3} has only known fields, passes the
    // key check above and is refused by this message.
    if (present.size() != 1) {
        std::string expected;
        for (const EventForm& form : event_forms) expected += std::string(expected.empty() ? "" : ", ") + form.action;
        fail(path,
             std::string(present.empty() ? "no" : "more than one") + " action; expected exactly one of " + expected);
    }
    const EventForm& form = *present.front();
    ScenarioEvent event;
    event.where = path;
    // Must come before form.read, which compares a ramp's end with this time.
    if (timed) event.time = seconds_field(entry, path, "t");
    // A copy, because "t" is put in front for timed events and the shared table must stay as it
    // is. In an untimed list "t" is therefore an unknown field.
    std::vector<const char*> fields = form.fields;
    if (timed) fields.insert(fields.begin(), "t");
    only_keys(entry, path, fields);
    form.read({*this, entry, path, timed}, event);
    return event;
}

bool is_reserved_device_name(std::string_view name) {
    static const char* const devices[] = {"CON", "PRN", "AUX", "NUL"};
    // Only the part before the first dot counts, in either case: "con.json" gives "CON". A name
    // without a dot is taken whole.
    const std::string upper = folded(std::string(name.substr(0, name.find('.'))));
    if (std::find(std::begin(devices), std::end(devices), upper) != std::end(devices)) return true;
    // Exactly four characters with a last digit from 1 to 9: "COM1" is reserved, "COM0" and
    // "COM10" are not.
    return upper.size() == 4 && (upper.rfind("COM", 0) == 0 || upper.rfind("LPT", 0) == 0) && upper[3] >= '1' &&
           upper[3] <= '9';
}

}  // namespace

std::string folded(std::string name) {
    // Changes the ASCII letters a to z only, independent of the locale; the other bytes, UTF-8
    // sequences among them, stay as they are.
    for (char& c : name)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return name;
}

std::string name_fault(std::string_view name) {
    // Ranges are spelled out, so the result depends neither on the locale nor on the sign of char.
    auto allowed = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    };
    if (name.empty() || !std::all_of(name.begin(), name.end(), allowed)) return "letters, digits, '-' or '_' only";
    if (is_reserved_device_name(name))
        return "a name that is not a Windows device name (CON, PRN, AUX, NUL, COM1-9, LPT1-9)";
    // The limit is 255 - 9 = 246, the nine being the leading dot and ".partial" of the staging
    // folder. Bytes equal characters here, since the check above admits only ASCII.
    if (name.size() > max_name_length) return "at most " + std::to_string(max_name_length) + " characters";
    return {};
}

Scenario parse_scenario(std::string_view text, const std::string& file) {
    return Reader(file).scenario(parse_strict_json(text, file));
}

// The events keep the caller's source name only in refusals; their own where is a path such as
// "/0" within the list.
std::vector<ScenarioEvent> parse_untimed_events(std::string_view text, const std::string& source) {
    return Reader(source).untimed_events(parse_strict_json(text, source));
}

Scenario read_scenario_file(const std::filesystem::path& file) {
    // Messages name the file as it was given, in UTF-8.
    const std::string path = file.u8string();
    std::error_code error;
    // The overload with an error code does not throw. A missing file yields a status that neither
    // exists nor is a folder, so it passes both refusals and is reported when opening fails.
    const std::filesystem::file_status status = std::filesystem::status(file, error);
    if (std::filesystem::is_directory(status)) throw ScenarioError(path + ": expected a scenario file, found a folder");
        // Reading a device or a pipe could wait for ever; on Windows CON.json is the console.
#if defined(_WIN32)
    const bool device = is_reserved_device_name(file.filename().u8string());
#else
    const bool device = false;
#endif
    // Tested before the stream is opened, since opening a pipe can already block.
    if (device || (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)))
        throw ScenarioError(path + ": expected a scenario file, found a device or other special file");
    std::ifstream in(file, std::ios::binary);
    if (!in) throw ScenarioError(path + ": cannot open the scenario file: " + std::strerror(errno));
    std::ostringstream text;
    // An empty file sets the fail bit of the string stream only, so it reaches the parser as empty
    // text.
    text << in.rdbuf();
    if (in.bad()) throw ScenarioError(path + ": cannot read the scenario file: " + std::strerror(errno));
    return parse_scenario(text.str(), path);
}

}  // namespace kestrawing::scenario
