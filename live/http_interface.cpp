// SPDX-License-Identifier: MIT
#include "live/http_interface.h"

#include <fstream>
#include <regex>
#include <sstream>

#include "live/state_json.h"
#include "scenario/scenario.h"
#include "scenario/strict_json.h"

using nlohmann::json;

namespace {

// Messages name the request as a scenario message names its file.
constexpr const char* request_source = "request";
// A page that sees nothing new for this long gets a comment, which is also how a closed
// connection shows.
constexpr auto stream_keepalive = std::chrono::milliseconds(1000);

// Texts come from the module's buffers: a byte that is not UTF-8 is shown, not fatal.
std::string json_text(const json& value) { return value.dump(-1, ' ', false, json::error_handler_t::replace); }

// Takes the body as a JSON value and sets status, caching and type in one place. The no-store
// header matters because the state changes from frame to frame and a stored answer would be stale.
void send_json(httplib::Response& response, const json& body, int status = 200) {
    response.status = status;
    response.set_header("Cache-Control", "no-store");
    response.set_content(json_text(body), "application/json");
}

// The one shape of a failure: an object whose "error" field holds the message, so a page can read
// every refusal sent through here alike.
void send_error(httplib::Response& response, int status, const std::string& message) {
    send_json(response, {{"error", message}}, status);
}

// Binary mode keeps the bytes as they are on disk. The std::runtime_error thrown here is not one
// that guarded() turns into an answer, so this belongs to start-up, not to a request.
std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Any JSON value that is not an object is refused with its first 40 characters, which keeps a
// large body from being echoed whole in the message.
json parse_object(const std::string& body) {
    const json object = parse_strict_json(body, request_source);
    if (!object.is_object())
        throw ScenarioError(std::string(request_source) + ": /: expected an object, got " + object.dump().substr(0, 40));
    return object;
}

// POST /api/control: {"paused": true|false, "speed": number}, each optional.
void control(LiveSession& session, const std::string& body) {
    // Every field is checked before the session is touched, so a request with a good "paused" and
    // a bad "speed" changes neither.
    const json request = parse_object(body);
    const std::string at = std::string(request_source) + ": /";
    // Unknown names are refused rather than ignored, so a misspelt field does not pass for a
    // successful request that changed nothing.
    for (const auto& item : request.items())
        if (item.key() != "paused" && item.key() != "speed")
            throw ScenarioError(at + item.key() + ": unknown field; expected one of paused, speed");
    if (request.contains("paused") && !request["paused"].is_boolean())
        throw ScenarioError(at + "paused: expected true or false, got " + request["paused"].dump().substr(0, 40));
    if (request.contains("speed")) {
        const json& speed = request["speed"];
        // Both ends are allowed: 0.1 and 10 pass, 0.09 does not. The type is tested first because
        // get<double>() throws the JSON library's own exception on a text, which guarded() does
        // not catch.
        if (!speed.is_number() || !(speed.get<double>() >= slowest_speed && speed.get<double>() <= fastest_speed))
            throw ScenarioError(at + "speed: expected a number from 0.1 to 10, got " + speed.dump().substr(0, 40));
    }
    // Both settings go in as one piece of work, so no frame runs between them. Capturing by
    // reference is sound because on_host_thread() waits for the result before the locals go away.
    session.on_host_thread([&] {
        if (request.contains("paused")) session.set_paused(request["paused"].get<bool>());
        if (request.contains("speed")) session.set_speed(request["speed"].get<double>());
        return 0;
    });
}

// A missing parameter reads as an empty text and fails the pattern, so it gets the same message as
// a malformed one. At most six digits are let through, which keeps std::stoi within int; negative
// values such as -12 are accepted.
int whole_number(const httplib::Request& request, const char* name) {
    const std::string text = request.get_param_value(name);
    static const std::regex number("-?[0-9]{1,6}");
    if (!std::regex_match(text, number))
        throw ScenarioError(std::string(request_source) + ": " + name +
                            ": expected a whole number of pixels, got \"" + text.substr(0, 40) + "\"");
    return std::stoi(text);
}

// Joins a published state with the sound calls from index `first` on. The state is copied because
// the snapshot is shared and must not change. The count returned is the index to ask from next
// time: with `first` 5 and three calls, they are numbered 5, 6 and 7 and the count is 8.
json state_with_calls(const LiveSnapshot& snapshot, const std::vector<SoundCall>& calls, size_t first,
                      bool sounds_served) {
    json state = *snapshot.state;
    state["paused"] = snapshot.paused;
    state["speed"] = snapshot.speed;
    state["sounds_served"] = sounds_served;
    json list = json::array();
    for (size_t i = 0; i < calls.size(); ++i) list.push_back(sound_call_json(calls[i], first + i));
    state["sound_calls"] = std::move(list);
    state["sound_call_count"] = first + calls.size();
    return state;
}

// Without the parameter the caller gets the calls from the very first. Fifteen digits at most
// always fit the 64-bit value std::stoull returns, so the conversion cannot overflow.
size_t since_parameter(const httplib::Request& request) {
    if (!request.has_param("since")) return 0;
    const std::string text = request.get_param_value("since");
    static const std::regex number("[0-9]{1,15}");
    if (!std::regex_match(text, number))
        throw ScenarioError(std::string(request_source) + ": since: expected a call index, 0 or more, got \"" +
                            text.substr(0, 40) + "\"");
    return std::stoull(text);
}

// Every route answers its own failures in one form.
template <class Handler>
httplib::Server::Handler guarded(Handler handler) {
    // The handler is copied into the returned function, which outlives this call. A ScenarioError,
    // including one rethrown by on_host_thread(), is the request's fault and gives 400; a closing
    // session gives 503. Other exceptions pass on to the server library.
    return [handler](const httplib::Request& request, httplib::Response& response) {
        try {
            handler(request, response);
        } catch (const ScenarioError& error) {
            send_error(response, 400, error.what());
        } catch (const SessionClosed& error) {
            send_error(response, 503, error.what());
        }
    };
}

// Sends frames as server-sent events for as long as the page stays connected. The response is only
// prepared here; the server calls the provider again and again after this function has returned,
// so `session` must outlive the server's connections.
void serve_stream(LiveSession& session, httplib::Response& response, bool sounds_served) {
    struct Position {
        uint64_t version = 0;
        size_t calls = 0;
    };
    // Where this one page has got to. It is shared with the provider, which needs it after this
    // function's locals are gone and has to see the same record at each call. Version 0 means that
    // nothing was sent yet, so the first call answers at once with the latest snapshot.
    auto position = std::make_shared<Position>();
    response.set_header("Cache-Control", "no-store");
    response.set_chunked_content_provider(
        "text/event-stream", [&session, position, sounds_served](size_t, httplib::DataSink& sink) {
            // Only the newest frame goes out: a slow page skips frames instead of queueing them.
            const auto snapshot = position->version == 0 ? session.latest()
                                                         : session.wait_newer(position->version, stream_keepalive);
            // Tested before the null check, since wait_newer() also returns null once closed.
            // Returning false ends the stream, where an idle comment would keep it going.
            if (session.closed()) return false;
            // A line that starts with a colon is a comment in the event-stream format, which pages
            // ignore. The 8 is the length of the text with its two line ends, and a failed write
            // returns false and ends the stream.
            if (!snapshot) return sink.write(": idle\n\n", 8);
            // Calls are fetched by index, not by frame, so a page that skips frames still gets the
            // calls made during them.
            const auto calls = session.sound_calls_since(position->calls);
            const std::string message =
                "data: " + json_text(state_with_calls(*snapshot, calls, position->calls, sounds_served)) + "\n\n";
            // The calls advance by the number just sent, so the next message starts right behind
            // them: from 5, three calls move the position to 8. None is repeated or left out.
            position->version = snapshot->version;
            position->calls += calls.size();
            return sink.write(message.data(), message.size());
        });
}

}  // namespace

// The order has to match PageFiles, which is filled by position: html, css, js. One unreadable
// file makes the whole call throw.
PageFiles read_page_files(const std::filesystem::path& folder) {
    return {read_file(folder / "index.html"), read_file(folder / "page.css"), read_file(folder / "page.js")};
}

void configure_live_server(httplib::Server& server) {
    server.set_payload_max_length(largest_request_body);
    // The server library takes ownership of the pool. An open stream occupies one of its threads
    // until it ends, which is what the number of threads has to allow for.
    server.new_task_queue = [] { return new httplib::ThreadPool(server_threads); };
    server.set_keep_alive_timeout(1);  // so that stopping does not wait on idle connections
    // Reuse of an address in TIME_WAIT only: sharing a port with a running program (the
    // library's default, SO_REUSEPORT) would hide that the port is taken.
    server.set_socket_options([](socket_t sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    const httplib::Server::HandlerWithResponse in_one_form = [](const httplib::Request& request,
                                                                httplib::Response& response) {
        // The library calls this for every error status, also for answers a route has already
        // worded. Those have a body and are left as they are; only bare errors get one here.
        if (!response.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
        if (response.status == 413)
            send_error(response, 413, std::string(request_source) + ": the body is larger than " +
                                          std::to_string(largest_request_body) + " bytes");
        else if (response.status == 404)
            send_error(response, 404, "no such path: " + request.path.substr(0, 200));
        else if (response.status == 400)
            send_error(response, 400, std::string(request_source) +
                                          ": not a well-formed HTTP request (a POST needs a Content-Length)");
        else
            send_error(response, response.status, "the request could not be served");
        return httplib::Server::HandlerResponse::Handled;
    };
    server.set_error_handler(in_one_form);
}

// The server must be bound before. Whoever takes the thread has to stop the server and join it,
// since destroying a std::thread that is still joinable ends the process.
std::thread listen_in_background(httplib::Server& server) {
    std::thread listener([&server] { server.listen_after_bind(); });
    while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return listener;
}

// The handlers keep references to `session` and to the texts in `page`, so both must live until
// the server has stopped. The sound folder is copied and need not.
void add_live_routes(httplib::Server& server, LiveSession& session, const PageFiles& page,
                     const std::optional<std::filesystem::path>& sound_folder) {
    const auto file = [](const std::string& content, const char* type) {
        return [&content, type](const httplib::Request&, httplib::Response& response) {
            response.set_content(content, type);
        };
    };
    server.Get("/", file(page.html, "text/html; charset=utf-8"));
    server.Get("/page.css", file(page.css, "text/css; charset=utf-8"));
    server.Get("/page.js", file(page.js, "text/javascript; charset=utf-8"));

    // Passed along with each state, so that a page can tell whether the /sounds/ route below
    // exists at all.
    const bool sounds_served = sound_folder.has_value();
    server.Get("/api/state", guarded([&session, sounds_served](const httplib::Request& request,
                                                               httplib::Response& response) {
        const size_t since = since_parameter(request);
        const auto snapshot = session.latest();
        send_json(response, state_with_calls(*snapshot, session.sound_calls_since(since), since, sounds_served));
    }));

    // Not wrapped in guarded(): the provider runs after this handler has returned, beyond the
    // reach of its catch blocks, and reports the end of the session by returning false.
    server.Get("/api/stream", [&session, sounds_served](const httplib::Request&, httplib::Response& response) {
        serve_stream(session, response, sounds_served);
    });

    server.Post("/api/events", guarded([&session](const httplib::Request& request, httplib::Response& response) {
        // Parsing needs nothing of the session, so it runs on this HTTP thread and a malformed
        // body never occupies the host thread.
        std::vector<ScenarioEvent> events = parse_untimed_events(request.body, request_source);
        // Counted now, because the events are moved away below and the vector is then no longer
        // usable for it.
        const size_t count = events.size();
        // Queueing and reading the frame number are one piece of work, so no frame can slip in
        // between. Queued events take effect at the next step, hence the + 1: sent after frame 41,
        // they are reported for frame 42.
        const int frame = session.on_host_thread([&] {
            session.live_run().queue(std::move(events), request_source);
            return session.live_run().frame_index() + 1;
        });
        send_json(response, {{"accepted", count}, {"frame", frame}});
    }));

    server.Post("/api/control", guarded([&session](const httplib::Request& request, httplib::Response& response) {
        control(session, request.body);
        const auto snapshot = session.latest();
        send_json(response, {{"paused", snapshot->paused}, {"speed", snapshot->speed}});
    }));

    server.Post("/api/step", guarded([&session](const httplib::Request&, httplib::Response& response) {
        // step_frame() returns a reference to the host thread's frame; just the index is copied
        // out, so no later step can change it while it is being sent.
        const int frame = session.on_host_thread([&] { return session.step_frame().index; });
        send_json(response, {{"frame", frame}});
    }));

    server.Get("/api/scenario", guarded([&session](const httplib::Request&, httplib::Response& response) {
        // The recording is built on the host thread, where no step can add events meanwhile;
        // writing it out as text is left to this thread.
        const json scenario = session.on_host_thread([&] { return session.live_run().scenario(); });
        send_json(response, scenario);
        response.set_header("Content-Disposition",
                            std::string("attachment; filename=\"") + live_session_name + ".json\"");
    }));

    server.Get("/api/hover", guarded([&session](const httplib::Request& request, httplib::Response& response) {
        const std::string gauge = request.get_param_value("gauge");
        // Both coordinates are checked before the host thread is asked. An unknown gauge is found
        // out there and comes back as a 400.
        const PixelPoint point = {whole_number(request, "x"), whole_number(request, "y")};
        send_json(response, session.on_host_thread([&] { return session.live_run().hover(gauge, point); }));
    }));

    // Served from the snapshot without the host thread. Holding the snapshot keeps the picture's
    // bytes alive while they are copied, even if a newer frame is published meanwhile. A gauge
    // whose picture is missing gets the same 404 as an unknown one.
    server.Get(R"(/api/face/([A-Za-z0-9_]+)\.png)",
               [&session](const httplib::Request& request, httplib::Response& response) {
                   const auto snapshot = session.latest();
                   for (const FaceImage& face : snapshot->faces) {
                       if (face.gauge != request.matches[1] || !face.png) continue;
                       response.set_header("Cache-Control", "no-store");
                       response.set_content(*face.png, "image/png");
                       return;
                   }
                   send_error(response, 404, "no face of a gauge named \"" + request.matches[1].str() + "\"");
               });

    // Without a folder the route is not added, and a request for a sound ends in the general "no
    // such path" answer.
    if (sound_folder) {
        // The file name is rebuilt from the number, so nothing of the request reaches the path.
        server.Get(R"(/sounds/SND([1-9][0-9]{0,2})\.wav)",
                   [folder = *sound_folder](const httplib::Request& request, httplib::Response& response) {
                       // The pattern lets through 1 to 999 without leading zeros, so std::stoi
                       // cannot fail. Numbers 201 to 999 are turned away below, even if such a
                       // file exists.
                       const int channel = std::stoi(request.matches[1]);
                       const std::filesystem::path path = folder / ("SND" + std::to_string(channel) + ".wav");
                       std::ifstream in(path, std::ios::binary);
                       if (channel > sound_channel_count || !in) {
                           send_error(response, 404, "no sound SND" + request.matches[1].str() + ".wav");
                           return;
                       }
                       // Read anew at each request, so a file replaced in the folder is heard
                       // without a restart.
                       std::ostringstream bytes;
                       bytes << in.rdbuf();
                       response.set_content(bytes.str(), "audio/wav");
                   });
    }
}
