// SPDX-License-Identifier: MIT
#pragma once
#include <optional>
#include <string>

namespace kestrawing::live {

// kestrawing-live's command line: the bench's options, and where and how the session starts.
struct LiveOptions {
    std::string module;
    std::string gauge_sound;  // "none" for no stand-in
    std::string bitmaps;
    std::optional<std::string> sounds;    // a folder of SND1.wav ... SND200.wav
    std::optional<std::string> scenario;  // the session starts from its state and events
    bool paused = false;
    std::string listen = "127.0.0.1";
    int port = 8700;  // 0: any free port
    bool help = false;
};

// Throws std::invalid_argument naming the option and what it expects, as the bench's command
// line does.
LiveOptions parse_live_options(int argc, char** argv, LiveOptions defaults);

constexpr const char* live_usage =
    "usage: kestrawing-live [--module FILE] [--gauge-sound FILE|none] [--bitmaps FILE.gau|FILE.rc] "
    "[--sounds DIR] [--scenario FILE.json] [--paused] [--listen ADDRESS] [--port N]";
constexpr const char* live_help =
    "Runs the module through the substitute host at 18 frames per second and serves a page that shows\n"
    "both engine monitors and drives the panel, by default on http://127.0.0.1:8700/ (this machine\n"
    "only: the page has no login; with --listen off the loopback address every request needs the\n"
    "token it prints). --scenario starts from a scenario's events, --paused waits for\n"
    "Run or Step, --sounds plays SND1.wav ... SND200.wav of DIR in the page. Ctrl-C stops.\n"
    "Exit status: 0 stopped, 1 could not start (port in use, module), 2 bad options or scenario.\n";

}  // namespace kestrawing::live
