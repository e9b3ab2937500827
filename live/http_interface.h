// SPDX-License-Identifier: MIT
#pragma once
#include <filesystem>
#include <optional>
#include <string>

#include <httplib.h>

#include "live/live_session.h"

// The page's files, read once at start.
struct PageFiles {
    std::string html, css, js;
};
PageFiles read_page_files(const std::filesystem::path& folder);  // throws std::runtime_error

// Request bodies are small JSON; anything larger is refused before it is read.
constexpr size_t largest_request_body = 64 * 1024;

// The page and the HTTP interface it uses (the README describes it) on `server`, for the one
// shared session. With a sound folder, GET /sounds/SND1.wav ... SND200.wav serve its files.
void add_live_routes(httplib::Server& server, LiveSession& session, const PageFiles& page,
                     const std::optional<std::filesystem::path>& sound_folder);
