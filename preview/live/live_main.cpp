// SPDX-License-Identifier: MIT
// kestrawing-live: the live preview. Runs the module through the substitute host as the
// simulator would and serves a page that shows both engine monitors and drives the panel.
#include <atomic>
#include <cstdio>
#include <exception>
#include <optional>
#include <string>

#include "bitmap_loading.h"
#include "bitmap_table.h"
#include "browser_opening.h"
#include "gauge_sound_preload.h"
#include "http_server.h"
#include "input_error.h"
#include "live_options.h"
#include "program_folder.h"
#include "program_text.h"
#include "stop_request.h"
#if defined(_WIN32)
#include "sound_call_tap.h"
#endif

using namespace kestrawing::scenario;

using namespace kestrawing::driver;

using namespace kestrawing::render;
using namespace kestrawing::host;
using namespace kestrawing::live;

namespace {

std::atomic<bool> stop_requested{false};

// Where the faces' bitmaps come from unless --bitmaps says: a Windows module carries its own; the
// native one has none, and the resource script names the files it is built from.
std::filesystem::path default_bitmaps(const std::filesystem::path& module) {
#if defined(_WIN32)
    return module;
#else
    (void)module;
    return beside_program(KESTRAWING_RESOURCE_SCRIPT);
#endif
}

// The options of the command line over the program's defaults: the module and GaugeSound.dll
// beside it. Throws as parse_live_options does.
LiveOptions read_options(int argc, char** argv) {
    LiveOptions options;
    const std::filesystem::path folder = program_folder();
    options.module = folder / std::filesystem::u8path(KESTRAWING_DEFAULT_MODULE);
    options.gauge_sound = folder / std::filesystem::u8path(KESTRAWING_DEFAULT_GAUGE_SOUND);
    return parse_live_options(program_arguments(argc, argv), options);
}

// The page's address as a browser opens it: an IPv6 address in brackets, and the token when one
// is needed.
std::string page_address(const std::string& listen, int port, const std::optional<std::string>& token) {
    const bool bracketed = listen.find(':') != std::string::npos && listen.front() != '[';
    const std::string shown_host = bracketed ? "[" + listen + "]" : listen;
    const std::string query = token ? "?token=" + *token : "";
    return "http://" + shown_host + ":" + std::to_string(port) + "/" + query;
}

// Says where the page is served and, off loopback, who may now reach it; opens it if asked.
void announce(const LiveOptions& options, const std::string& address, bool needs_token) {
    std::printf("kestrawing-live: serving %s (Ctrl-C stops)\n", address.c_str());
    if (needs_token)
        std::printf(
            "kestrawing-live: %s is not the loopback address: the session is now reachable from that "
            "network, by anyone who has the address with its token\n",
            options.listen.c_str());
    std::fflush(stdout);
    if (options.open) {
        const std::string failed = open_in_browser(address);
        if (!failed.empty())
            std::fprintf(stderr, "kestrawing-live: cannot open the page (%s): open %s in a browser\n", failed.c_str(),
                         address.c_str());
    }
}

// Runs the session the options describe until a stop is requested; the exit code. `serving`
// turns true once the server listens: what fails after that is the running session.
int serve(const LiveOptions& options, bool& serving) {
    const Scenario start = options.scenario ? read_scenario_file(*options.scenario) : Scenario{};
    PageFiles page = built_in_page_files();
    if (options.gauge_sound) preload_gauge_sound(*options.gauge_sound);
    const std::filesystem::path bitmaps_file =
        options.bitmaps.empty() ? default_bitmaps(options.module) : options.bitmaps;
    const BitmapSet bitmaps = bitmaps_from(bitmaps_file);
    page.bitmaps = bitmap_table(bitmaps);

    SubstituteHost host(options.module);
    check_bitmaps_cover(host, bitmaps, bitmaps_file.u8string());
#if defined(_WIN32)
    // A real GaugeSound.dll plays the sounds and reports nothing: its calls are recorded on
    // their way to it, and it takes the files from the sound folder.
    const bool library_plays = options.gauge_sound.has_value();
    if (library_plays) tap_sound_calls(host.module(), options.sounds);
#else
    const bool library_plays = false;
#endif
    LiveRun run(host, start, bitmaps);

    run.start();
    LiveSession session(run, options.paused);
    LiveServer server(session, page, options.sounds, library_plays);
    int port = 0;
    try {
        port = server.bind(options.listen, options.port);
    } catch (const ListenError& error) {
        std::fprintf(stderr, "kestrawing-live: cannot listen on %s port %d: %s\n", options.listen.c_str(), options.port,
                     error.what());
        // A busy port is the machine's state; an address that is not ours is bad input.
        return error.in_use ? 1 : 2;
    }
    serving = true;

    stop_on_request(stop_requested);
    server.start();
    announce(options, page_address(options.listen, port, server.token()), server.token().has_value());

    session.run(stop_requested);
    server.stop();
    run.finish();
    std::printf("kestrawing-live: stopped\n");
    std::fflush(stdout);
    stopped_cleanly();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    LiveOptions options;
    try {
        options = read_options(argc, argv);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "kestrawing-live: %s\n%s\n", error.what(), live_usage);
        return 2;
    }
    if (options.help) {
        std::printf("%s\n%s", live_usage, live_help);
        return 0;
    }
    bool serving = false;
    try {
        return serve(options, serving);
    } catch (const InputError& error) {
        std::fprintf(stderr, "kestrawing-live: %s\n", error.what());
        return 2;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "kestrawing-live: %s\n", error.what());
        // As the bench: nothing ran because a file would not load, or the running session failed.
        return serving ? 1 : 2;
    }
}
