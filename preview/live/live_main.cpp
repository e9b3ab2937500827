// SPDX-License-Identifier: MIT
// kestrawing-live: the live preview. Runs the module through the substitute host as the
// simulator would and serves a page that shows both engine monitors and drives the panel.
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <exception>

#include "bitmap_loading.h"
#include "bitmap_table.h"
#include "gauge_sound_preload.h"
#include "http_server.h"
#include "input_error.h"
#include "live_options.h"
#include "program_folder.h"

using namespace kestrawing::scenario;

using namespace kestrawing::driver;

using namespace kestrawing::render;
using namespace kestrawing::host;
using namespace kestrawing::live;

namespace {

std::atomic<bool> stop_requested{false};

extern "C" void request_stop(int) { stop_requested = true; }

}  // namespace

int main(int argc, char** argv) {
    LiveOptions options;
    options.module = beside_program(KESTRAWING_DEFAULT_MODULE);
    options.gauge_sound = beside_program(KESTRAWING_DEFAULT_GAUGE_SOUND);
    options.bitmaps = beside_program(KESTRAWING_RESOURCE_SCRIPT);
    try {
        options = parse_live_options(argc, argv, options);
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
        const Scenario start = options.scenario ? read_scenario_file(*options.scenario) : Scenario{};
        PageFiles page =
            read_page_files(beside_program(KESTRAWING_LIVE_PAGE_DIR), beside_program(KESTRAWING_LIVE_PAGE_ICON),
                            beside_program(KESTRAWING_FACE_COMPOSITION));
        if (options.gauge_sound != "none") preload_gauge_sound(options.gauge_sound);
        const BitmapSet bitmaps = bitmaps_from(options.bitmaps);
        page.bitmaps = bitmap_table(bitmaps);

        SubstituteHost host(options.module);
        check_bitmaps_cover(host, bitmaps, options.bitmaps);
        LiveRun run(host, start, bitmaps);

        run.start();
        LiveSession session(run, options.paused);
        LiveServer server(session, page,
                          options.sounds ? std::optional<std::filesystem::path>(*options.sounds) : std::nullopt);
        int port = 0;
        try {
            port = server.bind(options.listen, options.port);
        } catch (const ListenError& error) {
            std::fprintf(stderr, "kestrawing-live: cannot listen on %s port %d: %s\n", options.listen.c_str(),
                         options.port, error.what());
            // A busy port is the machine's state; an address that is not ours is bad input.
            return error.in_use ? 1 : 2;
        }
        serving = true;

        std::signal(SIGINT, request_stop);
        std::signal(SIGTERM, request_stop);
        server.start();
        const bool bracketed = options.listen.find(':') != std::string::npos && options.listen.front() != '[';
        const std::string shown_host = bracketed ? "[" + options.listen + "]" : options.listen;
        const std::string token = server.token() ? "?token=" + *server.token() : "";
        std::printf("kestrawing-live: serving http://%s:%d/%s (Ctrl-C stops)\n", shown_host.c_str(), port,
                    token.c_str());
        if (server.token())
            std::printf(
                "kestrawing-live: %s is not the loopback address: the session is now reachable from that "
                "network, by anyone who has the address with its token\n",
                options.listen.c_str());
        std::fflush(stdout);

        session.run(stop_requested);
        server.stop();
        run.finish();
        std::printf("kestrawing-live: stopped\n");
    } catch (const InputError& error) {
        std::fprintf(stderr, "kestrawing-live: %s\n", error.what());
        return 2;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "kestrawing-live: %s\n", error.what());
        // As the bench: nothing ran because a file would not load, or the running session failed.
        return serving ? 1 : 2;
    }
    return 0;
}
