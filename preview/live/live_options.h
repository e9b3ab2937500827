// SPDX-License-Identifier: MIT
#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace kestrawing::live {

// kestrawing-live's command line: the bench's options, and where and how the session starts.
// Paths are made from the arguments' UTF-8 (program_text.h), so that any folder's name works.
struct LiveOptions {
    std::filesystem::path module;
    std::optional<std::filesystem::path> gauge_sound;  // none: no GaugeSound put into the process
    std::filesystem::path bitmaps;                     // empty: the program's own choice
    std::optional<std::filesystem::path> sounds;       // a folder of SND1.wav ... SND200.wav
    std::optional<std::filesystem::path> scenario;     // the session starts from its state and events
    bool paused = false;
    bool open = false;  // the page opened in the default browser
    std::string listen = "127.0.0.1";
    int port = 8700;  // 0: any free port
    bool help = false;
};

// `arguments` from program_arguments, the program's name first. Throws std::invalid_argument
// naming the option and what it expects, as the bench's command line does.
LiveOptions parse_live_options(const std::vector<std::string>& arguments, LiveOptions defaults);

#if defined(_WIN32)
constexpr const char* live_usage =
    "usage: kestrawing-live [--module FILE.gau] [--gauge-sound FILE.dll|none] [--bitmaps FILE.gau|FILE.rc] "
    "[--sounds DIR] [--scenario FILE.json] [--paused] [--open] [--listen ADDRESS] [--port N]";
constexpr const char* live_help =
    "Runs the module (--module, by default Kestrawing.gau beside this program) at 18 frames per second as\n"
    "the simulator runs its panel, with the GaugeSound.dll given (by default the one beside this\n"
    "program), and serves a page that shows both engine monitors and drives the panel, by default on\n"
    "http://127.0.0.1:8700/ (this machine only: the page has no login; with --listen off the loopback\n"
    "address every request needs the token it prints). The library plays the panel's sounds from\n"
    "--sounds DIR (SND1.wav ... SND200.wav), or from sound\\Kestra beside this program, and the page\n"
    "logs every call. --scenario starts from a scenario's events, --paused waits for Run or Next frame,\n"
    "--open opens the page in the default browser. Ctrl+C or closing this window stops it.\n"
    "Exit status: 0 stopped, 1 could not start (port in use, module), 2 bad options or scenario.\n";
#else
constexpr const char* live_usage =
    "usage: kestrawing-live [--module FILE] [--gauge-sound FILE|none] [--bitmaps FILE.gau|FILE.rc] "
    "[--sounds DIR] [--scenario FILE.json] [--paused] [--open] [--listen ADDRESS] [--port N]";
constexpr const char* live_help =
    "Runs the module through the substitute host at 18 frames per second and serves a page that shows\n"
    "both engine monitors and drives the panel, by default on http://127.0.0.1:8700/ (this machine\n"
    "only: the page has no login; with --listen off the loopback address every request needs the\n"
    "token it prints). --scenario starts from a scenario's events, --paused waits for\n"
    "Run or Next frame, --sounds plays SND1.wav ... SND200.wav of DIR in the page, --open opens the\n"
    "page in the desktop's browser. Ctrl-C stops.\n"
    "Exit status: 0 stopped, 1 could not start (port in use, module), 2 bad options or scenario.\n";
#endif

}  // namespace kestrawing::live
