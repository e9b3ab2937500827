// SPDX-License-Identifier: MIT
#pragma once
#include <optional>
#include <string>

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
};

// Throws std::invalid_argument naming the option and what it expects.
LiveOptions parse_live_options(int argc, char** argv, LiveOptions defaults);

constexpr const char* live_usage =
    "usage: kestrawing-live [--module FILE] [--gauge-sound FILE|none] [--bitmaps FILE.gau|FILE.rc] "
    "[--sounds DIR] [--scenario FILE.json] [--paused] [--listen ADDRESS] [--port N]";
