// SPDX-License-Identifier: MIT
#include "live_run.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <stdexcept>
#include <unordered_map>
#include <vector>

#include "input_error.h"
#include "mouse_area.h"
#include "sound_command_names.h"
#include "state_json.h"
#include "token_names.h"

namespace kestrawing::live {

using nlohmann::json;

namespace {

// Where each sound command's value goes in the state: its channel's place among the channels,
// or, past them, the stop-all.
const std::unordered_map<std::string, int>& sound_command_slots() {
    // Built on the first call and kept, since build_state looks up every named variable on each
    // frame. The slots are places in sound_command_names, so that list must give the channels
    // first, in order, and the stop-all after them.
    static const std::unordered_map<std::string, int> slots = [] {
        std::unordered_map<std::string, int> built;
        const std::vector<std::string> names = host::sound_command_names();
        for (size_t i = 0; i < names.size(); ++i) built.emplace(names[i], static_cast<int>(i));
        return built;
    }();
    return slots;
}

// %.10g drops trailing zeros: 12.5 gives "12.5" and 90 gives "90", where std::to_string would give
// "90.000000".
std::string rounded_seconds(double time) {
    char text[32];
    std::snprintf(text, sizeof text, "%.10g", time);
    return text;
}

}  // namespace

// The driver is built from the member start_, not from the parameter, which has been moved from by
// then; start_ must therefore stay declared before driver_ in the class.
LiveRun::LiveRun(host::SubstituteHost& host, scenario::Scenario start, const render::BitmapSet& bitmaps)
    : host_(host), start_(std::move(start)), driver_(host_, start_), boxes_(bitmaps) {
    driver_.check();
    // The starting scenario's capture names count as used from the beginning, in folded form, so
    // that queue refuses a later capture that repeats one.
    for (const scenario::ScenarioEvent& event : start_.events)
        if (event.kind == scenario::EventKind::capture) captures_.insert(scenario::folded(event.name));
}

// Does nothing if finish was called already or the run never started; otherwise the sound calls it
// returns are dropped.
LiveRun::~LiveRun() { finish(); }

// Runs the first frame at once, so that there is a state to read before any event is queued.
// started_ is set between the two calls: if the first step throws, finish still ends the driver.
void LiveRun::start() {
    driver_.start();
    started_ = true;
    step();
}

// Only the first call after a start gets the sound calls; later ones get an empty list. The flag
// is set before the driver finishes, so the destructor does not try again if that throws.
std::vector<host::SoundCall> LiveRun::finish() {
    if (!started_ || finished_) return {};
    finished_ = true;
    return driver_.finish();
}

// Changes nothing, so queue can run it over a whole batch before keeping any of it. The driver's
// own check comes first; a clicked point must then lie inside the default gauge box, whose far
// edges are excluded: a box 400 wide from 0 takes x from 0 to 399.
void LiveRun::check(const scenario::ScenarioEvent& event, const std::string& source) const {
    driver_.check_event(event, source);
    if (event.kind == scenario::EventKind::click_point) {
        const module::PixelBox face = host::default_gauge_box;
        if (event.point.x < face.x || event.point.x >= face.x + face.width)
            throw scenario::ScenarioError(source + ": " + event.where + "/click/x: expected a pixel from 0 to " +
                                          std::to_string(face.width - 1) + ", got " + std::to_string(event.point.x));
        if (event.point.y < face.y || event.point.y >= face.y + face.height)
            throw scenario::ScenarioError(source + ": " + event.where + "/click/y: expected a pixel from 0 to " +
                                          std::to_string(face.height - 1) + ", got " + std::to_string(event.point.y));
    }
}

// Takes a batch whole or not at all: every check that can refuse it runs before captures_ or
// queued_ changes. The events then wait for the next step.
void LiveRun::queue(std::vector<scenario::ScenarioEvent> events, const std::string& source) {
    // Each event is saved at the time of the frame it applies at; a saved session must replay,
    // so nothing may reach past the longest scenario.
    const double time = driver::time_of_frame(driver_.next_frame());
    if (time > scenario::max_scenario_seconds)
        throw SessionFull(source + ": the session has passed " + rounded_seconds(scenario::max_scenario_seconds) +
                          " s, the longest a saved scenario may run; save it and start a new session");
    // Waiting events count too, as step moves them into applied_. With a limit of 10, 3 applied
    // and 2 waiting, a batch of 5 fits and one of 6 is refused.
    if (applied_.size() + queued_.size() + events.size() > largest_event_log)
        throw SessionFull(source + ": the session is full: it keeps at most " + std::to_string(largest_event_log) +
                          " events and holds " + std::to_string(applied_.size() + queued_.size()) +
                          "; save it and start a new session");
    // Here `until` still counts from the ramp's start, so the frame's time is added: 5 s queued
    // for the frame at 12 s ends at 17 s.
    for (const scenario::ScenarioEvent& event : events)
        if (event.kind == scenario::EventKind::ramp_token && time + event.until > scenario::max_scenario_seconds)
            throw SessionFull(source + ": " + event.where + "/until: the ramp would end at " +
                              rounded_seconds(time + event.until) + " s of session time, past the " +
                              rounded_seconds(scenario::max_scenario_seconds) + " s a saved scenario may run");
    // A name twice in this batch is refused as one used before is; none is kept unless all pass.
    std::set<std::string> captures = captures_;
    for (const scenario::ScenarioEvent& event : events) {
        check(event, source);
        if (event.kind == scenario::EventKind::capture && !captures.insert(scenario::folded(event.name)).second)
            throw scenario::ScenarioError(source + ": " + event.where + "/capture: the capture name \"" + event.name +
                                          "\" is used already in this session");
    }
    // Past this point nothing refuses the batch, so its names can become the used ones.
    captures_.swap(captures);
    for (scenario::ScenarioEvent& event : events) queued_.push_back(std::move(event));
}

// Moves the waiting events into the log, runs one frame with them and publishes the new state.
const driver::Frame& LiveRun::step() {
    const double time = driver::time_of_frame(driver_.next_frame());
    std::vector<const scenario::ScenarioEvent*> now;
    for (scenario::ScenarioEvent& event : queued_) {
        // A ramp's "until" counted from the frame it starts at.
        if (event.kind == scenario::EventKind::ramp_token) event.until += time;
        // Every event of a batch gets its frame's time, which keeps applied_ in time order as
        // recorded needs for its merge.
        event.time = time;
        applied_.push_back(std::move(event));
        // The driver gets pointers into applied_, so that container must not move its elements
        // while this loop adds more.
        now.push_back(&applied_.back());
    }
    queued_.clear();
    last_frame_ = driver_.step(now);
    // The faces are updated before the state is built, because build_state reads their versions as
    // well as last_frame_.
    faces_.update(last_frame_);
    // Each frame gets a new object instead of a change to the old one, so whoever still holds an
    // earlier state keeps it intact.
    state_ = std::make_shared<const json>(build_state());
    return last_frame_;
}

json LiveRun::build_state() const {
    json tokens = json::object();
    for (const scenario::TokenName& name : scenario::token_names) tokens[name.name] = host_.tokens().get(name.token);
    json gauges = json::array();
    for (const driver::GaugeFrame& gauge : last_frame_.gauges) gauges.push_back(gauge_json(gauge, boxes_));
    json watched = json::object();
    for (const driver::WatchedValue& value : last_frame_.watched)
        watched[value.name] = value.value ? json(*value.value) : json(nullptr);
    // The sound commands on their own, null until registered; every other named variable,
    // PanelViewActive and the ones a page's writes made among them, so that a page can watch any
    // of them by name.
    json channels(sound_bridge::sound_channel_count, nullptr);
    json stop_all = nullptr;
    json variables = json::object();
    const host::NamedVariables& named = host_.named_variables();
    for (size_t id = 0; id < named.size(); ++id) {
        const std::string& name = named.name_of(static_cast<int32_t>(id));
        const double value = named.get(static_cast<int32_t>(id));
        // A slot below sound_channel_count is an index into `channels`; a higher one is the
        // stop-all; a name without a slot is an ordinary variable.
        const auto slot = sound_command_slots().find(name);
        if (slot == sound_command_slots().end())
            variables[name] = value;
        else if (slot->second < sound_bridge::sound_channel_count)
            channels[slot->second] = value;
        else
            stop_all = value;
    }
    json faces = json::object();
    for (const FaceVersion& face : faces_.faces()) faces[face.gauge] = face.version;
    return {
        {"frame", last_frame_.index},
        {"time", last_frame_.time},
        {"night", last_frame_.night},
        {"panel_visible", host_.panel_window_visible() != 0},
        {"tokens", std::move(tokens)},
        {"gauges", std::move(gauges)},
        {"watched", std::move(watched)},
        {sound_bridge::sound_channel_prefix, std::move(channels)},
        {sound_bridge::stop_all_name, std::move(stop_all)},
        {"variables", std::move(variables)},
        {"faces", std::move(faces)},
        {"setup", page_setup()},
    };
}

// Joins the starting scenario's events reached so far with those applied during the session.
// Events still waiting in queued_ are left out, as no frame has run with them.
scenario::Scenario LiveRun::recorded() const {
    scenario::Scenario session;
    session.name = live_session_name(std::time(nullptr));
    session.description =
        "Recorded with kestrawing-live" + (start_.events.empty() ? std::string() : ", starting from " + start_.name);
    session.watch = start_.watch;
    // A session run past the longest scenario keeps its first part, which holds all its events.
    session.duration = std::min(last_frame_.time, scenario::max_scenario_seconds);
    // Both lists are in time order. The start's events of a frame came before the ones sent
    // during it; merging keeps that at equal times. This runs on the host thread: one pass.
    const auto reached = std::find_if(
        start_.events.begin(), start_.events.end(),
        [&](const scenario::ScenarioEvent& event) { return driver::frame_at(event.time) > last_frame_.index; });
    session.events.reserve(static_cast<size_t>(reached - start_.events.begin()) + applied_.size());
    // std::merge takes from its first range on a tie, so the start's events must be passed first:
    // start times 1 and 3 with applied times 1 and 2 give start 1, applied 1, applied 2, start 3.
    std::merge(start_.events.begin(), reached, applied_.begin(), applied_.end(), std::back_inserter(session.events),
               [](const scenario::ScenarioEvent& a, const scenario::ScenarioEvent& b) { return a.time < b.time; });
    // Extends the duration over what outlasts the last frame: stopped at 14 s with a ramp running
    // until 17 s, the session lasts 17 s.
    for (const scenario::ScenarioEvent& event : session.events)
        session.duration = std::max({session.duration, event.time, event.until});
    return session;
}

// An empty result means no gauge has that name; a gauge without a tooltip at the point still
// answers, with a null tooltip.
std::optional<json> LiveRun::hover(const std::string& gauge_name, module::PixelPoint point) const {
    for (module::GaugeHeader* gauge : host_.gauges()) {
        // The null test must come first, since comparing a std::string with a null pointer is
        // undefined.
        if (!gauge->name || gauge_name != gauge->name) continue;
        const auto tooltip = host_.tooltip_at(*gauge, point);
        return json{{"tooltip", tooltip ? json(*tooltip) : json(nullptr)},
                    {"hand", host_.cursor_at(*gauge, point) == module::cursor_hand}};
    }
    return std::nullopt;
}

std::string live_session_name(std::time_t when) {
    std::tm local{};
#if defined(_WIN32)
    // The two platforms' functions take their arguments in opposite order.
    localtime_s(&local, &when);
#else
    localtime_r(&when, &local);
#endif
    // The name takes 24 characters and its terminator for a four-digit year.
    char name[32];
    std::strftime(name, sizeof name, "live_%Y-%m-%d_%H-%M-%S", &local);
    return name;
}

}  // namespace kestrawing::live
