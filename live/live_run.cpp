// SPDX-License-Identifier: MIT
#include "live/live_run.h"

#include <algorithm>

#include "host/sound_command_names.h"
#include "live/state_json.h"
#include "module/mouse_area.h"
#include "scenario/scenario_json.h"
#include "scenario/token_names.h"

using nlohmann::json;

// Runs a session frame by frame from a starting scenario and records it so that it can be written
// out as a scenario again. queue() checks events and holds them; step() stamps them with the next
// frame's time, hands them to the driver and rebuilds the state that pages see. The applied events
// and the sound calls pile up over the session, and scenario() merges the former with the start's
// own. start() comes first and runs the first frame, and finish() closes the run once.
LiveRun::LiveRun(SubstituteHost& host, Scenario start, const BitmapSet& bitmaps, const TextRenderer& text)
    : host_(host), start_(std::move(start)), driver_(host_, start_), bitmaps_(bitmaps), faces_(bitmaps, text) {
    driver_.check();
    for (const ScenarioEvent& event : start_.events)
        if (event.kind == EventKind::capture) captures_.insert(folded(event.name));
}

// Covers a run that was not finished explicitly; after an earlier finish(), or without a start(),
// this does nothing.
LiveRun::~LiveRun() { finish(); }

void LiveRun::start() {
    driver_.start();
    started_ = true;
    // The first frame runs at once, so a state exists as soon as start() returns.
    step();
}

void LiveRun::finish() {
    if (!started_ || finished_) return;
    // Set before the driver is asked, so that if its finish() throws, the destructor does not try
    // a second time.
    finished_ = true;
    const std::vector<SoundCall> last = driver_.finish();
    // The calls made while closing belong to no frame, so they are appended here instead of in
    // step(). The state is not rebuilt for them.
    sound_calls_.insert(sound_calls_.end(), last.begin(), last.end());
}

void LiveRun::check(const ScenarioEvent& event, const std::string& source) const {
    driver_.check_event(event, source);
    if (event.kind == EventKind::click_point) {
        // The far edges lie outside: a box at 0 that is 100 wide takes x from 0 to 99.
        const PixelBox face = default_gauge_box;
        if (event.point.x < face.x || event.point.x >= face.x + face.width)
            throw ScenarioError(source + ": " + event.where + "/click/x: expected a pixel from 0 to " +
                                std::to_string(face.width - 1) + ", got " + std::to_string(event.point.x));
        if (event.point.y < face.y || event.point.y >= face.y + face.height)
            throw ScenarioError(source + ": " + event.where + "/click/y: expected a pixel from 0 to " +
                                std::to_string(face.height - 1) + ", got " + std::to_string(event.point.y));
    }
}

// All or nothing: the checks change only a local set of names, and the events are moved into the
// queue after the last one has passed.
void LiveRun::queue(std::vector<ScenarioEvent> events, const std::string& source) {
    // A name twice in this batch is refused as one used before is; none is kept unless all pass.
    std::set<std::string> captures = captures_;
    for (const ScenarioEvent& event : events) {
        check(event, source);
        // Names are compared in folded form, and the set starts with those of the starting
        // scenario, including captures it has not reached yet.
        if (event.kind == EventKind::capture && !captures.insert(folded(event.name)).second)
            throw ScenarioError(source + ": " + event.where + "/capture: the capture name \"" + event.name +
                                "\" is used already in this session");
    }
    captures_.swap(captures);
    for (ScenarioEvent& event : events) queued_.push_back(std::move(event));
}

const Frame& LiveRun::step() {
    const double time = time_of_frame(driver_.next_frame());
    std::vector<const ScenarioEvent*> now;
    for (ScenarioEvent& event : queued_) {
        // A ramp's "until" counted from the frame it starts at.
        if (event.kind == EventKind::ramp_token) event.until += time;
        event.time = time;
        // The driver is given pointers to the events in applied_, so that container has to keep
        // its elements in place as it grows.
        applied_.push_back(std::move(event));
        now.push_back(&applied_.back());
    }
    queued_.clear();
    last_frame_ = driver_.step(now);
    // The faces must be drawn before build_state(), which reports their versions; the other way
    // round, the state would announce the previous frame's pictures.
    faces_.update(last_frame_);
    sound_calls_.insert(sound_calls_.end(), last_frame_.sound_calls.begin(), last_frame_.sound_calls.end());
    // A new object for each frame, so whoever still holds the previous state keeps it unchanged.
    state_ = std::make_shared<const json>(build_state());
    return last_frame_;
}

// Gathers the state from last_frame_ and from the host as it stands, so it has to run right after
// the step on the same thread. Variables and watched values that cannot be read become null, which
// keeps them apart from a real 0.
json LiveRun::build_state() const {
    json tokens = json::object();
    for (const TokenName& name : token_names) tokens[name.name] = host_.tokens().get(name.token);
    json gauges = json::array();
    for (const GaugeFrame& gauge : last_frame_.gauges) gauges.push_back(gauge_json(gauge, bitmaps_));
    json watched = json::object();
    for (const WatchedValue& value : last_frame_.watched)
        watched[value.name] = value.value ? json(*value.value) : json(nullptr);
    auto variable = [&](const std::string& name) {
        const auto value = host_.named_variables().read(name);
        return value ? json(*value) : json(nullptr);
    };
    json channels = json::array();
    // Channels count from 1 but the array from 0: channel 7 is at index 6.
    for (int n = 1; n <= sound_channel_count; ++n) channels.push_back(variable(sound_channel_name(n)));
    json faces = json::object();
    // Just a version number per gauge; the pictures themselves are not part of the state.
    for (const FaceImage& face : faces_.faces()) faces[face.gauge] = face.version;
    return {
        {"frame", last_frame_.index},
        {"time", last_frame_.time},
        {"night", last_frame_.night},
        {"panel_visible", host_.panel_window_visible() != 0},
        {"tokens", std::move(tokens)},
        {"gauges", std::move(gauges)},
        {"watched", std::move(watched)},
        {sound_channel_prefix, std::move(channels)},
        {stop_all_name, variable(stop_all_name)},
        {"faces", std::move(faces)},
    };
}

json LiveRun::scenario() const {
    Scenario session;
    session.name = live_session_name;
    session.description = "Recorded with kestrawing-live" +
                          (start_.events.empty() ? std::string() : ", starting from " + start_.name);
    session.watch = start_.watch;
    session.duration = last_frame_.time;
    // The duration starts at the last frame and grows to cover each event and the end of each
    // ramp: with the last frame at 10 s and a ramp running until 12 s, it becomes 12.
    auto keep = [&](const ScenarioEvent& event) {
        session.events.push_back(event);
        session.duration = std::max({session.duration, event.time, event.until});
    };
    // Events of the start that lie beyond the last frame have not happened in this session and are
    // left out, as are events still waiting in queued_.
    for (const ScenarioEvent& event : start_.events)
        if (frame_at(event.time) <= last_frame_.index) keep(event);
    for (const ScenarioEvent& event : applied_) keep(event);
    // The start's events of a frame came before the ones sent during it; equal times keep that.
    std::stable_sort(session.events.begin(), session.events.end(),
                     [](const ScenarioEvent& a, const ScenarioEvent& b) { return a.time < b.time; });
    return scenario_json(session);
}

json LiveRun::hover(const std::string& gauge_name, PixelPoint point) const {
    for (GaugeHeader* gauge : host_.gauges()) {
        // A gauge without a name is passed over first, since comparing a std::string with a null
        // pointer is undefined.
        if (!gauge->name || gauge_name != gauge->name) continue;
        const auto tooltip = host_.tooltip_at(*gauge, point);
        return {{"tooltip", tooltip ? json(*tooltip) : json(nullptr)},
                {"hand", host_.cursor_at(*gauge, point) == cursor_hand}};
    }
    throw ScenarioError("request: gauge: the module has no gauge named \"" + gauge_name + "\"");
}
