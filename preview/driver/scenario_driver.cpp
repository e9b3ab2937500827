// SPDX-License-Identifier: MIT
#include "scenario_driver.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "mouse_areas.h"

namespace kestrawing::driver {

// Plays a scenario's timed events into a host frame by frame and gathers the state of the gauges,
// the watched variables and the sound calls into a Frame. check() comes first, since apply()
// relies on the buttons and gauges it has found. start(), repeated step() and finish() must then
// follow in that order; run() does this up to the scenario's duration. The event position, the
// running ramps, the clock and the place reached in the sound log carry over from one step to the
// next.
int64_t frame_at(double seconds) {
    // A hair of slack so that a time written as 2.0 is frame 36, not 37 after rounding.
    return static_cast<int64_t>(std::ceil(seconds * frames_per_second - 1e-9));
}

// The cast keeps the division in floating point: frame 9 is 0.5 s, not 0.
double time_of_frame(int64_t frame) { return static_cast<double>(frame) / frames_per_second; }

namespace {

// Both dots and the ending count: with a longest gauge name of 10 characters, 15 come off the
// limit. Gauges without a name are passed over.
size_t longest_capture_name(const std::vector<module::GaugeHeader*>& gauges) {
    size_t longest_gauge_name = 0;
    for (module::GaugeHeader* gauge : gauges)
        if (gauge->name) longest_gauge_name = std::max(longest_gauge_name, std::strlen(gauge->name));
    return scenario::max_file_name_length - longest_gauge_name - std::strlen("..png");
}

}  // namespace

// longest_capture_ is computed from gauges_, which works because the class declares gauges_ first.
// The host and the scenario are held by reference and must outlive the driver.
ScenarioDriver::ScenarioDriver(host::SubstituteHost& host, const scenario::Scenario& scenario)
    : host_(host), scenario_(scenario), gauges_(host.gauges()), longest_capture_(longest_capture_name(gauges_)) {}

module::GaugeHeader* ScenarioDriver::gauge_with_button(const std::string& tooltip) const {
    for (module::GaugeHeader* gauge : gauges_)
        for (const auto& area : host::resolve_mouse_areas(gauge->mouse_areas, host::default_gauge_box))
            if (area.tooltip && tooltip == area.tooltip) return gauge;
    return nullptr;
}

void ScenarioDriver::check() const {
    for (const scenario::ScenarioEvent& event : scenario_.events) check_event(event, scenario_.file);
}

void ScenarioDriver::check_event(const scenario::ScenarioEvent& event, const std::string& source) const {
    if (event.kind == scenario::EventKind::capture && event.name.size() > longest_capture_)
        throw scenario::ScenarioError(source + ": " + event.where + "/capture: expected at most " +
                                      std::to_string(longest_capture_) +
                                      " characters, so that its pictures' names fit "
                                      "a file system, got " +
                                      std::to_string(event.name.size()));
    // apply() dereferences the gauge for this tooltip without testing it, so this check must come
    // before.
    if (event.kind == scenario::EventKind::click_button && !gauge_with_button(event.name))
        throw scenario::ScenarioError(source + ": " + event.where +
                                      "/click: no gauge of the module has a button with the tooltip \"" + event.name +
                                      "\"");
    if (event.kind == scenario::EventKind::click_point) {
        if (std::none_of(gauges_.begin(), gauges_.end(),
                         [&](module::GaugeHeader* g) { return g->name && event.name == g->name; }))
            throw scenario::ScenarioError(source + ": " + event.where +
                                          "/click/gauge: the module has no gauge named \"" + event.name + "\"");
    }
}

void ScenarioDriver::apply(const scenario::ScenarioEvent& event) {
    auto drop_ramps_of = [&](int32_t token) {
        ramps_.erase(std::remove_if(ramps_.begin(), ramps_.end(),
                                    [&](const scenario::ScenarioEvent* ramp) { return ramp->token == token; }),
                     ramps_.end());
    };
    switch (event.kind) {
        case scenario::EventKind::set_token:
            // The latest instruction for a token wins over a ramp still running.
            drop_ramps_of(event.token);
            host_.tokens().set(event.token, event.value);
            break;
        case scenario::EventKind::ramp_token:
            drop_ramps_of(event.token);
            // Only the address is kept, so the event must stay in place until its ramp ends.
            ramps_.push_back(&event);
            break;
        case scenario::EventKind::click_button: host_.click(*gauge_with_button(event.name), event.name); break;
        case scenario::EventKind::click_point: host_.click(host_.gauge(event.name), event.point); break;
        case scenario::EventKind::write_variable: host_.named_variables().write(event.name, event.value); break;
        case scenario::EventKind::panel_visible: host_.set_panel_window_visible(event.on ? 1 : 0); break;
        case scenario::EventKind::night: night_ = event.on; break;
        case scenario::EventKind::capture: break;
    }
}

// Sets each running ramp's token by linear interpolation. From 0 at 2 s to 10 at 4 s, frame 45 is
// 2.5 s, so progress is 0.25 and the value 2.5.
void ScenarioDriver::apply_ramps(int64_t frame) {
    const double time = time_of_frame(frame);
    for (const scenario::ScenarioEvent* ramp : ramps_) {
        const scenario::ScenarioEvent& event = *ramp;
        // The clamp stops a ramp at its target when the end falls between frames: one until 2.01 s
        // ends in frame 37, at about 2.056 s, and does not overshoot.
        const double progress = std::clamp((time - event.time) / (event.until - event.time), 0.0, 1.0);
        host_.tokens().set(event.token, event.value + (event.to - event.value) * progress);
    }
    // Ended ramps go only after the loop has set their final value in this frame.
    ramps_.erase(std::remove_if(ramps_.begin(), ramps_.end(),
                                [&](const scenario::ScenarioEvent* ramp) { return frame_at(ramp->until) <= frame; }),
                 ramps_.end());
}

std::vector<host::SoundCall> ScenarioDriver::take_sound_calls() {
    // The library's own loading and unloading depend on who else holds it; the trace keeps to
    // what the bridge asked for.
    std::vector<host::SoundCall> calls;
    const auto& record = host::sound_call_log::calls();
    for (; sound_calls_taken_ < record.size(); ++sound_calls_taken_) {
        const host::SoundCall& call = record[sound_calls_taken_];
        if (call.operation != host::SoundOperation::attach && call.operation != host::SoundOperation::detach)
            calls.push_back(call);
    }
    return calls;
}

void ScenarioDriver::start() {
    // Recording every service call of a long run would only grow; the traces say what matters.
    host_.set_recording(false);
    // Entries already in the log are skipped. The position is taken before pre-initialize, so
    // calls made there show up in the first frame.
    sound_calls_taken_ = host::sound_call_log::calls().size();
    // The clock reads now_ through this driver, so finish() must clear it before the driver goes
    // away.
    host::sound_call_log::set_clock([this] { return now_; });
    next_frame_ = 0;
    next_event_ = scenario_.events.begin();
    for (module::GaugeHeader* gauge : gauges_) host_.send_service(*gauge, module::gauge_service::pre_initialize);
}

Frame ScenarioDriver::step(const std::vector<const scenario::ScenarioEvent*>& more) {
    Frame frame;
    frame.index = next_frame_++;
    frame.time = time_of_frame(frame.index);
    now_ = frame.time;
    auto take = [&](const scenario::ScenarioEvent& event) {
        apply(event);
        if (event.kind == scenario::EventKind::capture) frame.captures.push_back(event.name);
    };
    // The loop stops at the first event not yet due, so events must be in time order. One at 0.1 s
    // is 1.8 frames in and is taken at frame 2.
    for (; next_event_ != scenario_.events.end() && frame_at(next_event_->time) <= frame.index; ++next_event_)
        take(*next_event_);
    for (const scenario::ScenarioEvent* event : more) take(*event);
    // This follows the events, so a ramp begun in this frame has already set its token when the
    // gauges update.
    apply_ramps(frame.index);
    frame.night = night_;
    for (module::GaugeHeader* gauge : gauges_) {
        host_.send_service(*gauge, module::gauge_service::pre_update);
        frame.gauges.push_back({gauge, host_.evaluate_elements(*gauge)});
    }
    for (const std::string& name : scenario_.watch) frame.watched.push_back({name, host_.named_variables().read(name)});
    frame.sound_calls = take_sound_calls();
    return frame;
}

std::vector<host::SoundCall> ScenarioDriver::finish() {
    for (module::GaugeHeader* gauge : gauges_) host_.send_service(*gauge, module::gauge_service::pre_kill);
    // now_ has not moved since the last step, so pre-kill calls carry the last frame's time.
    std::vector<host::SoundCall> last_calls = take_sound_calls();
    host::sound_call_log::set_clock({});
    return last_calls;
}

void ScenarioDriver::run(RunObserver& observer) {
    start();
    // The last frame is included: a duration of 2.0 s runs frames 0 to 36, which is 37 steps.
    const int64_t last_frame = frame_at(scenario_.duration);
    while (next_frame_ <= last_frame) observer.on_frame(step());
    const std::vector<host::SoundCall> last_calls = finish();
    observer.on_finish(time_of_frame(last_frame), last_calls);
}

}  // namespace kestrawing::driver
