// SPDX-License-Identifier: MIT
#pragma once
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include <boost/beast/http.hpp>

#include "live_session.h"
#include "request_checks.h"
#include "sound_file_open.h"

namespace kestrawing::live {

// The page's files, which the build put into the program: those of its folder, its icon and its
// face composition (WebAssembly), and the module's bitmaps the composition draws from
// (bitmap_table.h), which the program adds.
struct PageFiles {
    std::string html, css, js, icon, composition, bitmaps;
};
PageFiles built_in_page_files();

// One answer sends at most this many past sound calls; a page asks again from the next index.
constexpr size_t largest_calls_per_answer = 1000;
// Saved sessions being written or sent at once; more requests for one are refused until one is
// done, so that clients that do not read cannot pile up copies of a long session.
constexpr int most_scenarios_pending = 4;

// What a route answers: a text, one shared with other answers, or an open regular file sent as
// it is read.
struct Answer {
    http::status status = http::status::ok;
    std::string type;
    std::string body;
    std::shared_ptr<const std::string> shared;  // sent in place of `body` when set, never copied
    http::file_body::value_type file;
    std::vector<std::pair<http::field, std::string>> fields;
    std::shared_ptr<const void> held;  // let go once the answer is sent
};
Answer json_answer(const nlohmann::json& body, http::status status = http::status::ok);
Answer error_answer(http::status status, const std::string& message);

struct Request {
    const http::request<http::string_body>& message;
    const Target& target;
};

// How a route answers, now or from the host thread later: `make` runs on the server's thread.
using Reply = std::function<void(std::function<Answer()> make)>;

// The page and the HTTP interface it uses (docs/live-preview.md describes it), one handler per route, for
// the one shared session. All run on the server's thread; what needs the module is handed to the
// host thread and answered from there.
class LiveRoutes {
public:
    LiveRoutes(LiveSession& session, const PageFiles& page, std::optional<std::filesystem::path> sound_folder,
               bool library_plays = false);
    ~LiveRoutes();
    LiveRoutes(const LiveRoutes&) = delete;
    LiveRoutes& operator=(const LiveRoutes&) = delete;

    // HEAD is answered as GET, and the server sends only the head.
    void answer(const Request& request, const Reply& reply);
    bool is_stream(const Request& request) const;
    // The methods a path takes, for a 405's Allow field; nothing for a path that is not served.
    std::optional<std::string> allowed_methods(const std::string& path) const;
    // The stream's message for `snapshot` with the calls from `calls` on; moves `calls` on.
    std::string stream_message(const LiveSnapshot& snapshot, size_t& calls);

private:
    bool serves_get(const std::string& path) const;
    void state(const Request& request, const Reply& reply);
    void events(const Request& request, const Reply& reply);
    void control(const Request& request, const Reply& reply);
    void step(const Request& request, const Reply& reply);
    void scenario(const Reply& reply);
    void hover(const Request& request, const Reply& reply);
    void sound(const std::string& number, const Reply& reply);
    void page_file(const std::string& content, const char* type, const Reply& reply);
    // Host-thread work that answers from there, its refusals in the usual form.
    void on_host(const Reply& reply, std::function<std::function<Answer()>()> work);
    // The state's text for `snapshot` with at most largest_calls_per_answer calls from `since`
    // on, and where the calls it holds end. Made once for each snapshot and range, and shared by
    // every answer and stream message that asks for the same, so that many clients asking at once
    // cost one.
    std::pair<std::shared_ptr<const std::string>, size_t> state_text(const LiveSnapshot& snapshot, size_t since);
    // Long work (a long session's scenario text) on a thread of its own, one piece at a time, so
    // that it holds up neither the frames nor the other clients.
    void in_background(std::function<void()> work);
    void background_loop();

    LiveSession& session_;
    const PageFiles& page_;
    bool library_plays_;  // the page shows the calls, a real GaugeSound plays them
    std::optional<SoundFolder> sound_folder_;
    // The newest snapshot's state as JSON text, made once for every page that asks, and the
    // texts made of it with their calls, the newest first.
    uint64_t state_version_ = 0;
    std::string state_text_;
    struct MadeText {
        SoundCallRange calls;
        std::shared_ptr<const std::string> text;
    };
    std::deque<MadeText> made_texts_;

    std::shared_ptr<std::atomic<int>> scenarios_pending_ = std::make_shared<std::atomic<int>>(0);
    std::mutex background_mutex_;
    std::condition_variable background_wake_;
    std::deque<std::function<void()>> background_work_;
    bool background_stop_ = false;
    std::thread background_;
};

}  // namespace kestrawing::live
