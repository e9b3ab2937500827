// SPDX-License-Identifier: MIT
#include "routes.h"

#include <algorithm>
#include <regex>
#include <set>
#include <sstream>

#include "built_in_page.h"
#include "input_error.h"
#include "request_parameters.h"
#include "scenario.h"
#include "scenario_writer.h"
#include "state_json.h"
#include "trace_format.h"

namespace kestrawing::live {

using nlohmann::json;

namespace {

// Texts come from the module's buffers: a byte that is not UTF-8 is shown, not fatal.
std::string json_text(const json& value) { return value.dump(-1, ' ', false, json::error_handler_t::replace); }

// Every route answers its own failures in one form.
template <class Work>
void answering_failures(const Reply& reply, Work work) {
    // Handlers are tried in order, so the specific refusals stand before std::exception, which
    // would otherwise take those derived from it and answer 500. Work that hands something to
    // another thread is covered here only until it is handed over; what runs there needs a call of
    // its own, as on_host makes.
    try {
        work();
    } catch (const scenario::InputError& error) {
        // The message is copied out because `error` ends with this handler, while the reply may
        // run the function later on the server's thread.
        reply([message = std::string(error.what())] { return error_answer(http::status::bad_request, message); });
    } catch (const SessionFull& error) {
        reply([message = std::string(error.what())] { return error_answer(http::status::conflict, message); });
    } catch (const SessionClosed& error) {
        reply(
            [message = std::string(error.what())] { return error_answer(http::status::service_unavailable, message); });
    } catch (const std::exception& error) {
        // A fault of ours: this request fails, the session goes on.
        reply([message = "the server failed on this request: " + std::string(error.what())] {
            return error_answer(http::status::internal_server_error, message);
        });
    }
}

Answer text_answer(std::string body, const char* type) {
    Answer answer;
    answer.type = type;
    answer.body = std::move(body);
    return answer;
}

}  // namespace

PageFiles built_in_page_files() {
    const auto file = [](const char* name) {
        std::optional<std::string> content = built_in_page_file(name);
        // The build lists every file the page needs.
        if (!content) throw std::logic_error(std::string("the program was built without the page's ") + name);
        return std::move(*content);
    };
    // The order is that of PageFiles' members. The last, the bitmaps, stays empty here because it
    // is not one of the built-in files; the caller fills it in.
    return {file("index.html"), file("page.css"), file("page.js"), file("icon.png"), file("face_composition.wasm"), {}};
}

Answer json_answer(const json& body, http::status status) {
    Answer answer = text_answer(json_text(body), "application/json");
    answer.status = status;
    return answer;
}

// Puts the message into an object with the single field "error", so a page reads every refusal
// made here the same way, whatever the status.
Answer error_answer(http::status status, const std::string& message) {
    return json_answer({{"error", message}}, status);
}

// Session and page are kept by reference and must outlive the routes. The thread starts in the
// initializer list, which works because background_ is the last member declared: the mutex,
// condition and queue its loop uses are constructed before it.
LiveRoutes::LiveRoutes(LiveSession& session, const PageFiles& page, std::optional<std::filesystem::path> sound_folder,
                       bool library_plays)
    : session_(session), page_(page), library_plays_(library_plays), background_([this] { background_loop(); }) {
    if (sound_folder) sound_folder_.emplace(*sound_folder);
}

// Waits for the piece of background work under way, if there is one. Pieces still queued are not
// run: the loop returns as soon as it sees the flag, and they are destroyed with the queue, which
// also lets go of what they hold.
LiveRoutes::~LiveRoutes() {
    {
        // The flag is set under the mutex so that the loop cannot test it, find it false and fall
        // asleep just after the notification has passed.
        std::lock_guard<std::mutex> lock(background_mutex_);
        background_stop_ = true;
    }
    background_wake_.notify_one();
    background_.join();
}

void LiveRoutes::in_background(std::function<void()> work) {
    {
        std::lock_guard<std::mutex> lock(background_mutex_);
        background_work_.push_back(std::move(work));
    }
    background_wake_.notify_one();
}

void LiveRoutes::background_loop() {
    std::unique_lock<std::mutex> lock(background_mutex_);
    while (true) {
        // The condition is tested before sleeping and after each wake, so work queued while the
        // loop was busy is found without a notification, and a spurious wake does nothing.
        background_wake_.wait(lock, [this] { return background_stop_ || !background_work_.empty(); });
        if (background_stop_) return;
        // The piece is moved out of the queue before the lock is released, since the queue may
        // change while it runs. It is destroyed at the end of the turn, with the lock held again,
        // so nothing it captures may call in_background from its destructor.
        const std::function<void()> work = std::move(background_work_.front());
        background_work_.pop_front();
        // Without the unlock, in_background would block the host thread for as long as a scenario
        // text takes to write.
        lock.unlock();
        work();
        lock.lock();
    }
}

// A stream request must be told apart with this before answer() is called, which has no handler
// for it and would reply with a 500.
bool LiveRoutes::is_stream(const Request& request) const {
    return request.message.method() == http::verb::get && request.target.path == "/api/stream";
}

namespace {

// The file name is rebuilt from the number, so nothing of the request reaches the path.
const std::regex sound_path(R"(/sounds/SND([1-9][0-9]{0,2})\.wav)");

// No path is both here and in serves_get. answer() and allowed_methods() rely on that to tell from
// the path alone which methods it takes.
bool is_post_path(const std::string& path) {
    return path == "/api/events" || path == "/api/control" || path == "/api/step";
}

}  // namespace

bool LiveRoutes::serves_get(const std::string& path) const {
    static const std::set<std::string> paths = {
        "/",          "/page.css",     "/page.js",   "/favicon.ico", "/face_composition.wasm", "/api/bitmaps",
        "/api/state", "/api/scenario", "/api/hover", "/api/stream"};
    // Without a sound folder the sound paths are not served at all, so they get a 404 and sound()
    // can use sound_folder_ without testing it.
    return paths.count(path) || (sound_folder_ && std::regex_match(path, sound_path));
}

std::optional<std::string> LiveRoutes::allowed_methods(const std::string& path) const {
    if (is_post_path(path)) return "POST";
    if (serves_get(path)) return "GET, HEAD";
    return std::nullopt;
}

void LiveRoutes::answer(const Request& request, const Reply& reply) {
    const std::string& path = request.target.path;
    const http::verb method = request.message.method();
    const bool get = method == http::verb::get || method == http::verb::head;
    // The first half catches a method of the wrong kind for the path, the second an unknown path
    // with a method other than GET or HEAD. POST /api/state gives false != true and is refused
    // with "GET, HEAD"; GET /api/events gives true != false and is refused with "POST"; GET /nope
    // has no allowed methods and becomes a 404.
    if (get != serves_get(path) || (!get && !is_post_path(path))) {
        if (const auto allowed = allowed_methods(path))
            return reply([method = std::string(request.message.method_string()), allowed = *allowed, path] {
                Answer answer =
                    error_answer(http::status::method_not_allowed, "request: " + quoted_excerpt(path) + " takes " +
                                                                       allowed + ", not " + quoted_excerpt(method));
                answer.fields.emplace_back(http::field::allow, allowed);
                return answer;
            });
        return reply([path] { return error_answer(http::status::not_found, "no such path: " + quoted_excerpt(path)); });
    }
    std::smatch match;
    if (path == "/") return page_file(page_.html, "text/html; charset=utf-8", reply);
    if (path == "/page.css") return page_file(page_.css, "text/css; charset=utf-8", reply);
    if (path == "/page.js") return page_file(page_.js, "text/javascript; charset=utf-8", reply);
    if (path == "/favicon.ico") return page_file(page_.icon, "image/png", reply);
    if (path == "/face_composition.wasm") return page_file(page_.composition, "application/wasm", reply);
    if (path == "/api/bitmaps") return page_file(page_.bitmaps, "application/octet-stream", reply);
    if (path == "/api/state") return state(request, reply);
    if (path == "/api/scenario") return scenario(reply);
    if (path == "/api/hover") return hover(request, reply);
    if (std::regex_match(path, match, sound_path)) return sound(match[1], reply);
    if (path == "/api/events") return events(request, reply);
    if (path == "/api/control") return control(request, reply);
    if (path == "/api/step") return step(request, reply);
    // The stream is answered by the connection itself.
    reply([] { return error_answer(http::status::internal_server_error, "request: no route answered"); });
}

void LiveRoutes::page_file(const std::string& content, const char* type, const Reply& reply) {
    reply([&content, type] {
        Answer answer;
        answer.type = type;
        // The pointer is built with an empty owner: it points at the string but neither counts nor
        // frees it. The page's files must therefore stay unchanged in place until the last answer
        // using them is sent.
        answer.shared = std::shared_ptr<const std::string>(std::shared_ptr<void>(), &content);  // the routes' own
        return answer;
    });
}

void LiveRoutes::on_host(const Reply& reply, std::function<std::function<Answer()>()> work) {
    answering_failures(reply, [&] {
        // Failures are caught twice: the outer call takes those of posting, on this thread, the
        // inner one those of the work, on the host thread. `reply` is copied because the caller's
        // may be gone by then. The work reads the session and returns a function that runs on the
        // server's thread, so that function must carry values, not references into the session.
        session_.post([reply, work = std::move(work)] { answering_failures(reply, [&] { reply(work()); }); });
    });
}

// The cached members have no lock, so this may run on the server's thread only, as state() and
// stream_message() do.
std::pair<std::shared_ptr<const std::string>, size_t> LiveRoutes::state_text(const LiveSnapshot& snapshot,
                                                                             size_t since) {
    // Texts are found again by version and range alone, so a snapshot with another state, pause or
    // speed needs another version. Version 0 stands for nothing made yet. Clearing the list does
    // not disturb answers still being sent, which share ownership of their text.
    if (snapshot.version != state_version_) {
        state_text_ = json_text(*snapshot.state);
        state_text_.pop_back();  // the closing brace: the page's fields follow
        state_version_ = snapshot.version;
        made_texts_.clear();
    }
    const SoundCallRange range = session_.sound_call_range(since, largest_calls_per_answer);
    // The total count is compared too because the text reports it: calls 0 to 1000 out of 1500 and
    // the same calls out of 1600 are different texts.
    for (const MadeText& made : made_texts_)
        if (made.calls.first == range.first && made.calls.end == range.end && made.calls.count == range.count)
            return {made.text, range.end};
    const SoundCallsFrom calls = session_.sound_calls_since(range.first, range.end - range.first);
    json list = json::array();
    for (size_t i = 0; i < calls.calls.size(); ++i) list.push_back(sound_call_json(calls.calls[i], calls.first + i));
    const json more = {{"paused", snapshot.paused},
                       {"speed", snapshot.speed},
                       {"sounds_served", sound_folder_.has_value()},
                       {"sounds_played_by_library", library_plays_},
                       {"sound_calls", std::move(list)},
                       {"sound_call_count", calls.count}};
    std::string text = json_text(more);
    // Joins the two objects by replacing the second's opening brace. A state {"a":1}, kept as
    // {"a":1 without its end, and fields {"b":2} give {"a":1,"b":2}. The state must be an object
    // with at least one field, or the comma would follow the brace directly.
    text[0] = ',';
    const size_t end = calls.first + calls.calls.size();
    auto made = std::make_shared<const std::string>(state_text_ + text);
    // The few ranges asked for now: every page from its own place, most from the same.
    constexpr size_t most_texts_kept = 8;
    if (made_texts_.size() == most_texts_kept) made_texts_.pop_back();
    // The key is made from the calls actually put into the text, not from the range asked for, so
    // it describes the text even if the two differ. A full list drops its oldest text; finding a
    // text does not move it forward.
    made_texts_.push_front({{calls.first, end, calls.count}, made});
    return {made, end};
}

std::string LiveRoutes::stream_message(const LiveSnapshot& snapshot, size_t& calls) {
    const auto [text, end] = state_text(snapshot, calls);
    // The place moves on when the message is made, not when it is sent, so a caller that drops the
    // message must restore the old value. With at most 1000 calls in a message, a page 2500 calls
    // behind needs at least three.
    calls = end;
    // An event stream ends an event at a blank line. The JSON is written without indentation and
    // escapes line breaks inside strings, so the whole text fits on one data line.
    return "data: " + *text + "\n\n";
}

void LiveRoutes::state(const Request& request, const Reply& reply) {
    answering_failures(reply, [&] {
        // Without "since" a page wants the state now, not the whole history.
        const size_t since = since_parameter(request.target).value_or(session_.sound_call_count());
        auto text = state_text(*session_.latest(), since).first;
        reply([text = std::move(text)] {
            Answer answer;
            answer.type = "application/json";
            answer.shared = text;
            return answer;
        });
    });
}

void LiveRoutes::events(const Request& request, const Reply& reply) {
    answering_failures(reply, [&] {
        // Parsing happens here, before anything is posted, so a malformed body never reaches the
        // host thread. The shared pointer lets the host work, whose captures are const, move the
        // events out instead of copying them.
        auto events = std::make_shared<std::vector<scenario::ScenarioEvent>>(
            scenario::parse_untimed_events(request.message.body(), request_source));
        on_host(reply, [this, events] {
            // Counted before the move on the next line, which may leave the vector empty.
            const size_t count = events->size();
            session_.live_run().queue(std::move(*events), request_source);
            // The frame after the one the run is at: with the run at frame 41, the answer says 42.
            const int64_t frame = session_.live_run().frame_index() + 1;
            return [count, frame] { return json_answer({{"accepted", count}, {"frame", frame}}); };
        });
    });
}

// POST /api/control: {"paused": true|false, "speed": number}, each optional.
void LiveRoutes::control(const Request& request, const Reply& reply) {
    // Both fields are checked before either is applied, so a request with a good "paused" and a
    // bad "speed" changes nothing.
    answering_failures(reply, [&] {
        const json body = body_object(request.message.body(), {"paused", "speed"});
        const std::string at = std::string(request_source) + ": /";
        if (body.contains("paused") && !body["paused"].is_boolean())
            throw scenario::InputError(at + "paused: expected true or false, got " +
                                       scenario::shown_json(body["paused"]));
        if (body.contains("speed")) {
            const json& speed = body["speed"];
            // The type is tested first because get<double> throws on a value that is not a number,
            // and that would be answered as a 500 instead of a 400. Both limits are allowed
            // values.
            if (!speed.is_number() || !(speed.get<double>() >= slowest_speed && speed.get<double>() <= fastest_speed))
                throw scenario::InputError(at + "speed: expected a number from " + scenario::shortest(slowest_speed) +
                                           " to " + scenario::shortest(fastest_speed) + ", got " +
                                           scenario::shown_json(speed));
        }
        on_host(reply, [this, body] {
            if (body.contains("paused")) session_.set_paused(body["paused"].get<bool>());
            if (body.contains("speed")) session_.set_speed(body["speed"].get<double>());
            // The answer comes from the session's latest snapshot, not from the body, so a field
            // that was left out is reported too.
            const auto snapshot = session_.latest();
            return [paused = snapshot->paused, speed = snapshot->speed] {
                return json_answer({{"paused", paused}, {"speed", speed}});
            };
        });
    });
}

// POST /api/step: an empty body or {}.
void LiveRoutes::step(const Request& request, const Reply& reply) {
    answering_failures(reply, [&] {
        // Parsed only for its refusals; nothing of the result is used. An empty body is let
        // through first, since it is not a JSON object.
        if (!request.message.body().empty()) body_object(request.message.body(), {});
        on_host(reply, [this] {
            const int64_t frame = session_.step_frame().index;
            return [frame] { return json_answer({{"frame", frame}}); };
        });
    });
}

void LiveRoutes::scenario(const Reply& reply) {
    // Each one under way holds a copy of the session's events.
    if (*scenarios_pending_ >= most_scenarios_pending)
        return reply([] {
            return error_answer(http::status::service_unavailable, "the session is being saved for " +
                                                                       std::to_string(most_scenarios_pending) +
                                                                       " requests already; try again");
        });
    // Its place is given back when the answer is sent, which may be after the routes are gone.
    ++*scenarios_pending_;
    // The deleter runs when the last copy goes, even though the pointer is null. Copies travel
    // with the host work, the background work and the answer, so the place is also given back when
    // one of them is dropped unfinished. The deleter holds the counter itself, not the routes.
    const std::shared_ptr<void> place(nullptr, [pending = scenarios_pending_](void*) { --*pending; });
    answering_failures(reply, [&] {
        // Posted directly and not through on_host, which replies as soon as the host work returns;
        // here the reply has to wait for the text written in the background.
        session_.post([this, reply, place] {
            // Only the copy is made on the host thread; the text is written in the background.
            auto recorded = std::make_shared<const scenario::Scenario>(session_.live_run().recorded());
            in_background([reply, recorded, place] {
                auto text = std::make_shared<std::string>(json_text(scenario::scenario_json(*recorded)));
                reply([text, place, name = recorded->name] {
                    // The text is moved out, so this function can give its answer once.
                    Answer answer = text_answer(std::move(*text), "application/json");
                    answer.held = place;
                    answer.fields.emplace_back(http::field::content_disposition,
                                               "attachment; filename=\"" + name + ".json\"");
                    return answer;
                });
            });
        });
    });
}

void LiveRoutes::hover(const Request& request, const Reply& reply) {
    answering_failures(reply, [&] {
        const std::string gauge = query_parameter(request.target, "gauge");
        // Read from left to right, so when both are wrong the refusal names x.
        const module::PixelPoint point = {pixel_parameter(request.target, "x"), pixel_parameter(request.target, "y")};
        on_host(reply, [this, gauge, point] {
            const std::optional<json> answer = session_.live_run().hover(gauge, point);
            // Thrown on the host thread and turned into a 400 there by on_host. A missing
            // parameter arrives here as an empty name.
            if (!answer)
                throw scenario::InputError(std::string(request_source) + ": gauge: the module has no gauge named " +
                                           quoted_excerpt(gauge));
            return [answer = *answer] { return json_answer(answer); };
        });
    });
}

void LiveRoutes::sound(const std::string& number, const Reply& reply) {
    // The path's pattern leaves one to three digits without a leading zero, so the conversion
    // cannot fail or overflow.
    const int channel = std::stoi(number);
    const std::string name = "SND" + std::to_string(channel) + ".wav";
    const auto missing = [&reply, name](const std::string& why) {
        reply([message = "no sound " + name + why] { return error_answer(http::status::not_found, message); });
    };
    // The pattern admits numbers up to 999. One above the channel count is refused before the
    // folder is touched, even if a file of that name exists.
    if (channel > sound_bridge::sound_channel_count) return missing("");
    OpenedSoundFile opened = sound_folder_->open(name);
    if (opened.refusal) {
        // Every case returns, so past this switch the file is open.
        switch (*opened.refusal) {
            case SoundFileRefusal::missing: return missing("");
            case SoundFileRefusal::outside_folder: return missing(": it lies outside the sound folder");
            case SoundFileRefusal::not_regular: return missing(": it is not a regular file");
            case SoundFileRefusal::too_large:
                return missing(": it is larger than " + std::to_string(largest_sound_file) + " bytes");
            case SoundFileRefusal::too_many_links:
                return missing(": it is reached through more than " + std::to_string(most_sound_links) + " links");
            case SoundFileRefusal::failed: return missing(": " + opened.detail);
        }
    }
    // An open file can be moved but not copied, while std::function needs a copyable callable, so
    // the answer is held through a shared pointer. It is moved out below, which again allows one
    // use.
    auto answer = std::make_shared<Answer>();
    boost::beast::error_code error;
    // Takes over the open file and asks the system for its size, which can fail.
    answer->file.reset(std::move(opened.file), error);
    if (error) return missing(": " + error.message());
    answer->type = "audio/wav";
    reply([answer] { return std::move(*answer); });
}

}  // namespace kestrawing::live
