// SPDX-License-Identifier: MIT
#include "bench/scenario_driver.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "host/mouse_areas.h"

// Rounds up, so that an event does not act before its time: 0.1 seconds is 1.8 frames and becomes
// frame 2.
int64_t frame_at(double seconds) {
    // A hair of slack so that a time written as 2.0 is frame 36, not 37 after rounding.
    return static_cast<int64_t>(std::ceil(seconds * frames_per_second - 1e-9));
}

double time_of_frame(int64_t frame) { return static_cast<double>(frame) / frames_per_second; }

ScenarioDriver::ScenarioDriver(SubstituteHost& host, const Scenario& scenario)
    : host_(host), scenario_(scenario) {}

// Returns the first gauge, in the host's order, that has such a button, or null. Areas without a
// tooltip are passed over. Only the tooltips matter here, so the default box is enough to resolve
// the areas.
GaugeHeader* ScenarioDriver::gauge_with_button(const std::string& tooltip) const {
    for (GaugeHeader* gauge : host_.gauges())
        for (const auto& area : resolve_mouse_areas(gauge->mouse_areas, default_gauge_box))
            if (area.tooltip && tooltip == area.tooltip) return gauge;
    return nullptr;
}

// Finds the mistakes that parsing cannot see because they depend on the module's gauges. It must
// pass before run, since apply dereferences the result of gauge_with_button without testing it.
void ScenarioDriver::check() const {
    size_t longest_gauge_name = 0;
    for (GaugeHeader* gauge : host_.gauges())
        if (gauge->name) longest_gauge_name = std::max(longest_gauge_name, std::strlen(gauge->name));
    // Pictures are named "<capture>.<gauge>.png".
    const size_t longest_capture = max_file_name_length - longest_gauge_name - std::strlen("..png");
    for (const ScenarioEvent& event : scenario_.events) {
        if (event.kind == EventKind::capture && event.name.size() > longest_capture)
            throw ScenarioError(scenario_.file + ": " + event.where + "/capture: expected at most " +
                                std::to_string(longest_capture) + " characters, so that its pictures' names fit "
                                "a file system, got " + std::to_string(event.name.size()));
        if (event.kind == EventKind::click_button && !gauge_with_button(event.name))
            throw ScenarioError(scenario_.file + ": " + event.where +
                                "/click: no gauge of the module has a button with the tooltip \"" +
                                event.name + "\"");
        if (event.kind == EventKind::click_point) {
            const auto gauges = host_.gauges();
            if (std::none_of(gauges.begin(), gauges.end(),
                             [&](GaugeHeader* g) { return g->name && event.name == g->name; }))
                throw ScenarioError(scenario_.file + ": " + event.where +
                                    "/click/gauge: the module has no gauge named \"" + event.name + "\"");
        }
    }
}

// Carries out one event in the frame that run has reached. A ramp is only registered here;
// apply_ramps, called later in the same frame, sets its first value.
void ScenarioDriver::apply(const ScenarioEvent& event) {
    auto drop_ramps_of = [&](int32_t token) {
        ramps_.erase(std::remove_if(ramps_.begin(), ramps_.end(),
                                    [&](const ScenarioEvent* ramp) { return ramp->token == token; }),
                     ramps_.end());
    };
    switch (event.kind) {
        case EventKind::set_token:
            // The latest instruction for a token wins over a ramp still running.
            drop_ramps_of(event.token);
            host_.tokens().set(event.token, event.value);
            break;
        case EventKind::ramp_token:
            // Leaves at most one ramp per token, so that two cannot write different values in one
            // frame.
            drop_ramps_of(event.token);
            // Stores a pointer into the scenario's event list, which must not change while the run
            // lasts.
            ramps_.push_back(&event);
            break;
        case EventKind::click_button:
            host_.click(*gauge_with_button(event.name), event.name);
            break;
        case EventKind::click_point:
            host_.click(host_.gauge(event.name), event.point);
            break;
        case EventKind::write_variable:
            host_.named_variables().write(event.name, event.value);
            break;
        case EventKind::panel_visible:
            host_.set_panel_window_visible(event.on ? 1 : 0);
            break;
        case EventKind::night:
            // Only remembered here; run copies it into this frame and those after it.
            night_ = event.on;
            break;
        // Left to run, which holds the frame that collects the capture names.
        case EventKind::capture:
            break;
    }
}

void ScenarioDriver::apply_ramps(int64_t frame) {
    const double time = time_of_frame(frame);
    for (const ScenarioEvent* ramp : ramps_) {
        const ScenarioEvent& event = *ramp;
        // A ramp from 0 to 100 between seconds 1 and 3 is halfway at frame 36, so the token gets
        // 50. The clamp matters at the end: the last frame can lie after "until", and the value
        // must then be exactly "to".
        const double progress = std::clamp((time - event.time) / (event.until - event.time), 0.0, 1.0);
        host_.tokens().set(event.token, event.value + (event.to - event.value) * progress);
    }
    // Comes after the values are set, so that a ramp writes its end value before it goes. One
    // shorter than a frame thus still has its effect.
    ramps_.erase(std::remove_if(ramps_.begin(), ramps_.end(),
                                [&](const ScenarioEvent* ramp) { return frame_at(ramp->until) <= frame; }),
                 ramps_.end());
}

std::vector<SoundCall> ScenarioDriver::take_sound_calls() {
    // The library's own loading and unloading depend on who else holds it; the trace keeps to
    // what the bridge asked for.
    std::vector<SoundCall> calls;
    const auto& record = sound_trace::calls();
    // The position is kept between calls, so each recorded call is looked at once and lands in the
    // frame during which it was made.
    for (; sound_calls_taken_ < record.size(); ++sound_calls_taken_) {
        const SoundCall& call = record[sound_calls_taken_];
        if (call.operation != SoundOperation::attach && call.operation != SoundOperation::detach)
            calls.push_back(call);
    }
    return calls;
}

// Drives the gauges from pre_initialize to pre_kill and hands each frame to the observer. Within a
// frame the order matters: events and ramps come first, then the gauges update, and only then are
// variables and sounds collected, so that a capture shows the effect of events in its own frame.
void ScenarioDriver::run(RunObserver& observer) {
    // Recording every service call of a long run would only grow; the traces say what matters.
    host_.set_recording(false);
    // Skips the calls recorded before this run, such as those of an earlier scenario.
    sound_calls_taken_ = sound_trace::calls().size();
    sound_trace::set_clock([this] { return now_; });
    const std::vector<GaugeHeader*> gauges = host_.gauges();
    for (GaugeHeader* gauge : gauges) host_.send_service(*gauge, gauge_service::pre_initialize);

    const int64_t last_frame = frame_at(scenario_.duration);
    auto next_event = scenario_.events.begin();
    // The last frame is included: 2.0 seconds give the 37 frames 0 to 36, and a duration of 0
    // gives one.
    for (int64_t index = 0; index <= last_frame; ++index) {
        Frame frame;
        frame.index = index;
        frame.time = time_of_frame(index);
        // Set before any event is applied, because the sound trace's clock reads it.
        now_ = frame.time;
        // Takes all events due by this frame; next_event moves only forward, so none is applied
        // twice.
        for (; next_event != scenario_.events.end() && frame_at(next_event->time) <= index; ++next_event) {
            apply(*next_event);
            if (next_event->kind == EventKind::capture) frame.captures.push_back(next_event->name);
        }
        apply_ramps(index);
        frame.night = night_;
        for (GaugeHeader* gauge : gauges) {
            host_.send_service(*gauge, gauge_service::pre_update);
            frame.gauges.push_back({gauge, host_.evaluate_elements(*gauge)});
        }
        for (const std::string& name : scenario_.watch)
            frame.watched.push_back({name, host_.named_variables().read(name)});
        frame.sound_calls = take_sound_calls();
        observer.on_frame(frame);
    }

    for (GaugeHeader* gauge : gauges) host_.send_service(*gauge, gauge_service::pre_kill);
    // The gauges can still make sound calls while closing, after the last frame was handed over,
    // so these go to on_finish.
    const std::vector<SoundCall> last_calls = take_sound_calls();
    // The clock refers to this driver and must not remain set once the driver is gone.
    sound_trace::set_clock({});
    observer.on_finish(time_of_frame(last_frame), last_calls);
}
