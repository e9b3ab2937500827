// SPDX-License-Identifier: MIT
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "scenario.h"
#include "sound_call_log.h"
#include "substitute_host.h"

namespace kestrawing::driver {

constexpr int frames_per_second = 18;

// The first frame at or after a moment of scenario time.
int64_t frame_at(double seconds);
double time_of_frame(int64_t frame);

struct GaugeFrame {
    module::GaugeHeader* gauge = nullptr;
    std::vector<host::ElementState> elements;  // in drawing order
};

struct WatchedValue {
    std::string name;
    std::optional<double> value;  // none while nobody has registered the name
};

// What one frame left: every gauge evaluated after its pre-update, in Linkage order.
struct Frame {
    int64_t index = 0;
    double time = 0.0;
    bool night = false;
    std::vector<std::string> captures;  // the scenario's capture names for this moment
    std::vector<GaugeFrame> gauges;
    std::vector<WatchedValue> watched;
    std::vector<host::SoundCall> sound_calls;  // plays, stops and terminates made during this frame
};

class RunObserver {
public:
    virtual ~RunObserver() = default;
    virtual void on_frame(const Frame& frame) = 0;
    // After every gauge's pre-kill, with the sound calls it made.
    virtual void on_finish(double time, const std::vector<host::SoundCall>& sound_calls) = 0;
};

// Runs a scenario on a loaded module as the simulator would: pre-initialize for every gauge,
// then per frame the scenario's inputs, and for every gauge its pre-update followed by the
// evaluation of its elements; pre-kill at the end. The sound library's calls come from the
// GaugeSound stand-in's record, stamped with scenario time.
class ScenarioDriver {
public:
    ScenarioDriver(host::SubstituteHost& host, const scenario::Scenario& scenario);
    // The scenario's buttons, gauges and capture file names against the module; throws
    // ScenarioError.
    void check() const;
    // One event's button or gauge; `source` names where it came from in the message.
    void check_event(const scenario::ScenarioEvent& event, const std::string& source) const;
    // start, a step per frame up to the scenario's duration, finish.
    void run(RunObserver& observer);

    // Frame by frame, for a run that decides as it goes how long it lasts.
    void start();  // pre-initialize for every gauge
    // The next frame: the scenario's events due by then, then `more` (checked events, which
    // must outlive any ramp among them), then every gauge's pre-update and evaluation.
    Frame step(const std::vector<const scenario::ScenarioEvent*>& more = {});
    int64_t next_frame() const { return next_frame_; }
    // Pre-kill for every gauge; the sound calls it made.
    std::vector<host::SoundCall> finish();

private:
    void apply(const scenario::ScenarioEvent& event);
    void apply_ramps(int64_t frame);
    module::GaugeHeader* gauge_with_button(const std::string& tooltip) const;
    std::vector<host::SoundCall> take_sound_calls();

    host::SubstituteHost& host_;
    const scenario::Scenario& scenario_;
    size_t sound_calls_taken_ = 0;
    double now_ = 0.0;
    std::vector<const scenario::ScenarioEvent*> ramps_;  // running, at most one per token
    bool night_ = false;
    int64_t next_frame_ = 0;
    std::vector<scenario::ScenarioEvent>::const_iterator next_event_;
    const std::vector<module::GaugeHeader*> gauges_;  // fixed once the module is loaded
    size_t longest_capture_;                          // for pictures named "<capture>.<gauge>.png"
};

}  // namespace kestrawing::driver
