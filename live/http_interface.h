// SPDX-License-Identifier: MIT
#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include <httplib.h>

#include "live/live_session.h"

// The page's files, read once at start.
struct PageFiles {
    std::string html, css, js;
};
PageFiles read_page_files(const std::filesystem::path& folder);  // throws std::runtime_error

// Request bodies are small JSON; anything larger is refused before it is read.
constexpr size_t largest_request_body = 64 * 1024;
// Every page holds one connection for its frame stream, and a browser up to six.
constexpr size_t server_threads = 32;

// The server's limits, its socket options and its answers in JSON for what no route takes; before
// it binds.
void configure_live_server(httplib::Server& server);

// Serves on a thread of its own the address the server is bound to; returns once it accepts, so
// that a stop() right after takes effect.
std::thread listen_in_background(httplib::Server& server);

// The page and the HTTP interface it uses (the README describes it) on `server`, for the one
// shared session. With a sound folder, GET /sounds/SND1.wav ... SND200.wav serve its files.
void add_live_routes(httplib::Server& server, LiveSession& session, const PageFiles& page,
                     const std::optional<std::filesystem::path>& sound_folder);
