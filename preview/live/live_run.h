// SPDX-License-Identifier: MIT
#pragma once
#include <ctime>
#include <deque>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "bitmap_set.h"
#include "face_versions.h"
#include "scenario_driver.h"
#include "sound_variable_names.h"
#include "state_json.h"

namespace kestrawing::live {

// A session keeps every event that came in, to save it as a scenario; past this many it takes
// no more rather than drop any.
constexpr size_t largest_event_log = 50000;

// Refused events that are well-formed but do not fit the session any more.
class SessionFull : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A live session on the host's thread: the bench's driver stepped one frame at a time, with
// the scenario it started from and the events that came in since, each applied at the frame
// after it arrived. It keeps what the page shows (the state after the last frame, the faces'
// versions, the sound library's calls) and can write itself out as a scenario that the bench replays.
class LiveRun {
public:
    LiveRun(host::SubstituteHost& host, scenario::Scenario start, const render::BitmapSet& bitmaps);
    ~LiveRun();  // pre-kill, if not finished yet
    LiveRun(const LiveRun&) = delete;
    LiveRun& operator=(const LiveRun&) = delete;

    // Pre-initialize and the first frame.
    void start();
    // Checks the events against the module and the session (buttons, gauges, points on the
    // face, capture names) and keeps them for the next frame; throws ScenarioError naming
    // `source`, or SessionFull when the log is full or the saved session could not replay them,
    // keeping none of them.
    void queue(std::vector<scenario::ScenarioEvent> events, const std::string& source);
    const driver::Frame& step();
    // Pre-kill; the sound calls it made.
    std::vector<host::SoundCall> finish();

    int64_t frame_index() const { return last_frame_.index; }
    const driver::Frame& last_frame() const { return last_frame_; }
    // The last frame's state: frame, time, night, panel window, simulator values, every gauge's
    // elements, the watched, the sound and all other named variables, the faces' versions. A new one each frame,
    // so that published snapshots share it instead of copying it.
    const std::shared_ptr<const nlohmann::json>& state() const { return state_; }
    const FaceVersions& faces() const { return faces_; }
    // The session so far as a scenario named by the date and time of saving, so that saves of
    // several sessions replay side by side: the start's events reached so far and every event
    // that came in, at the times of the frames they applied at. Written out (scenario_json) off
    // the host's thread, so that a long session does not hold up its frames.
    scenario::Scenario recorded() const;
    // What the pointer over a point of a gauge shows: its tooltip and whether the hand cursor;
    // nothing when the module has no gauge of that name.
    std::optional<nlohmann::json> hover(const std::string& gauge, module::PixelPoint point) const;

private:
    void check(const scenario::ScenarioEvent& event, const std::string& source) const;
    nlohmann::json build_state() const;

    host::SubstituteHost& host_;
    scenario::Scenario start_;
    driver::ScenarioDriver driver_;
    ElementBoxes boxes_;
    FaceVersions faces_;
    std::set<std::string> captures_;  // folded: the bench takes "Shot" and "shot" for one name
    std::vector<scenario::ScenarioEvent> queued_;
    std::deque<scenario::ScenarioEvent> applied_;  // stable addresses: the driver holds running ramps
    driver::Frame last_frame_;
    std::shared_ptr<const nlohmann::json> state_;
    bool started_ = false;
    bool finished_ = false;
};

// "live_2026-12-24_23-40-05", local time: a scenario name, as a file name the same everywhere.
std::string live_session_name(std::time_t when);

}  // namespace kestrawing::live
