// SPDX-License-Identifier: MIT
#include "http_server.h"

#include <array>
#include <cstdio>
#include <limits>
#include <map>
#include <regex>
#include <sstream>

#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include "machine_addresses.h"
#include "send_room.h"
#include "system_random.h"

namespace kestrawing::live {

namespace asio = boost::asio;
namespace beast = boost::beast;
using tcp = asio::ip::tcp;

namespace {

// Unparsed input a connection holds at most: a head, a chunk's line with its extensions, or a
// chunked body's trailer fields, each of which must be whole before it is parsed.
constexpr size_t largest_read_buffer = largest_request_head + 1024;
// What a refused client may still send is read and dropped for this long, so that it sees the
// answer rather than a reset connection.
constexpr auto drain_time = std::chrono::seconds(2);
// A page that sees nothing new for this long gets a comment.
constexpr auto stream_keepalive = std::chrono::seconds(1);

#if defined(_WIN32)
constexpr bool windows_system = true;
#else
constexpr bool windows_system = false;
#endif

// Every answer's, the stream's head and the busy answer included.
void set_common_fields(http::response_header<>& head) {
    head.set("X-Content-Type-Options", "nosniff");
    head.set(http::field::cache_control, "no-store");
    // The page compiles its face composition (WebAssembly); no script of its is ever evaluated.
    head.set("Content-Security-Policy",
             "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; frame-ancestors 'none'");
    head.set("X-Frame-Options", "DENY");
    head.set("Referrer-Policy", "no-referrer");
}

// A head or a whole answer as the bytes sent, for what is written without Beast's writer.
template <class Message>
std::string wire_text(const Message& message) {
    std::ostringstream text;
    text << message;
    return text.str();
}

// A random token of 128 bits in hex, from the system's random source.
std::string random_token() {
    std::array<unsigned char, 16> bytes{};
    fill_from_system_random(bytes.data(), bytes.size());
    static const char digits[] = "0123456789abcdef";
    std::string token;
    for (unsigned char byte : bytes) {
        token += digits[byte >> 4];
        token += digits[byte & 15];
    }
    return token;
}

}  // namespace

// One client connection: its requests read one after the other (so pipelined ones are answered
// in order) within a deadline each, or the page's frame stream. Every failure ends this
// connection alone.
class Connection : public std::enable_shared_from_this<Connection> {
public:
    Connection(tcp::socket socket, LiveServer& server)
        : stream_(std::move(socket)), server_(server), buffer_(largest_read_buffer) {
        ++server_.connections_;
        beast::error_code ignored;
        stream_.socket().set_option(asio::socket_base::send_buffer_size(connection_send_buffer), ignored);
    }
    ~Connection() { close(); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    void start() { read_head(); }

    // A stream's message goes out whole or is not started: a page that does not read is let go,
    // between two messages, once its send buffer has no room for the next. One still being sent
    // (the first, or one the system took only part of) is finished first, within the answer's
    // deadline, newer frames skipped meanwhile; the page then gets the newest. Where the system does
    // not tell the room (Windows), a message it does not take whole at once finds the buffer full:
    // it is finished, or dropped before any of it went, and the stream let go. Returns whether the
    // message was sent or started.
    bool send_frame(const std::shared_ptr<const std::string>& message) {
        if (closed_ || frame_pending_) return false;
        const std::optional<size_t> room = send_room(stream_.socket());
        if (room && *room < message->size()) {
            close();
            return false;
        }
        beast::error_code error;
        const size_t sent = stream_.socket().write_some(asio::buffer(*message), error);
        if (error && error != asio::error::would_block) {
            close();
            return false;
        }
        if (sent < message->size()) {
            if (!room && sent == 0) {
                close();
                return false;
            }
            drop_when_sent_ = !room;
            finish_frame(message, sent);
        }
        return true;
    }

    // Closes the connection and takes it off every list of the server; later calls do nothing.
    void close() {
        if (closed_) return;
        closed_ = true;
        --server_.connections_;
        leave_idle();
        server_.streams_.erase(this);
        beast::error_code error;
        stream_.socket().close(error);
    }

    // The stream's place in the sound-call log: from the oldest call kept, so that a page opened
    // later shows the log too, a part per frame. And the version of the last snapshot it was sent.
    size_t stream_calls = 0;
    uint64_t stream_version = 0;

private:
    void read_head() {
        head_only_ = false;
        parser_.emplace();
        parser_->header_limit(largest_request_head);
        // The body's size is judged from the head first, whatever the method.
        parser_->body_limit(std::numeric_limits<std::uint64_t>::max());
        chunked_bytes_ = 0;
        parser_->on_chunk_header(count_chunk_);
        // One deadline for head and body together: a client trickling bytes gains nothing.
        stream_.expires_after(request_deadline);
        enter_idle();
        http::async_read_header(
            stream_, buffer_, *parser_,
            [self = shared_from_this()](beast::error_code error, size_t size) { self->on_head(error, size); });
    }

    void on_head(beast::error_code error, size_t size) {
        leave_idle();
        if (error) return on_read_error(error);
        // The parser's own limit is only near ours; this makes it exact.
        if (size > largest_request_head)
            return refuse(http::status::request_header_fields_too_large,
                          "request: the head is larger than " + std::to_string(largest_request_head) + " bytes");
        const auto& head = parser_->get();
        // An HTTP/1.0 body framed by Transfer-Encoding cannot be trusted to end where it says.
        keep_alive_ =
            head.keep_alive() && !(head.version() == 10 && head.find(http::field::transfer_encoding) != head.end());
        head_only_ = head.method() == http::verb::head;
        target_ = split_target(std::string(head.target()));
        const auto declared = parser_->content_length();
        const std::optional<uint64_t> length = declared ? std::optional<uint64_t>(*declared) : std::nullopt;
        if (const auto refusal = server_.checks_->check(head, target_, length, parser_->chunked()))
            return refuse(refusal->status, refusal->message);
        cookie_ = server_.checks_->token_cookie(target_);
        if (parser_->is_done()) return handle();
        parser_->body_limit(largest_request_body);
        // A client that waits to be told to send its body is told at once.
        if (head.version() >= 11 && beast::iequals(head[http::field::expect], "100-continue")) {
            static const std::string go_on = "HTTP/1.1 100 Continue\r\n\r\n";
            return asio::async_write(stream_, asio::buffer(go_on),
                                     [self = shared_from_this()](beast::error_code failed, size_t) {
                                         if (failed) return self->close();
                                         self->read_body();
                                     });
        }
        read_body();
    }

    void read_body() {
        http::async_read(stream_, buffer_, *parser_, [self = shared_from_this()](beast::error_code failed, size_t) {
            if (failed) return self->on_read_error(failed);
            self->handle();
        });
    }

    // The parser takes HTTP/1.0 and 1.1 only. A later 1.x is read as 1.1 (its request line is
    // made to say so, in place, and read again); another major version is refused.
    bool read_as_http_1_1() {
        const auto data = buffer_.data();
        char* const begin = static_cast<char*>(data.data());
        const std::string_view input(begin, data.size());
        const size_t end = input.find("\r\n");
        static const std::regex request_line(R"([!-~]+ [!-~]+ HTTP/([0-9])\.([0-9]))");
        std::cmatch version;
        if (end == std::string_view::npos || !std::regex_match(input.data(), input.data() + end, version, request_line))
            return false;
        if (*version[1].first != '1') {
            refuse(http::status::http_version_not_supported,
                   "request: HTTP/" + version[1].str() + "." + version[2].str() + " is not served; expected HTTP/1.1");
            return true;
        }
        begin[version.position(2)] = '1';
        read_head();
        return true;
    }

    void on_read_error(beast::error_code error) {
        if (error == http::error::bad_version && read_as_http_1_1()) return;
        const std::string body_limit = std::to_string(largest_request_body) + " bytes";
        const std::string head_limit = std::to_string(largest_request_head) + " bytes";
        if (error == http::error::body_limit)
            return refuse(http::status::payload_too_large,
                          "request: the body is larger than " + body_limit + ": the chunked body passed that");
        if (error == http::error::header_limit || (error == http::error::buffer_overflow && !parser_->is_header_done()))
            return refuse(http::status::request_header_fields_too_large,
                          "request: the head is larger than " + head_limit);
        if (error == http::error::buffer_overflow)
            return refuse(http::status::payload_too_large,
                          "request: a chunk's line or the trailer fields are larger than the " +
                              std::to_string(largest_read_buffer) + " bytes a connection holds unparsed");
        // A client that hung up, or whose deadline passed (the stream closed it), gets no answer.
        if (error.category() != http::make_error_code(http::error::bad_method).category() ||
            error == http::error::end_of_stream || error == http::error::partial_message)
            return close();
        refuse(http::status::bad_request, "request: not a well-formed HTTP request: " + error.message());
    }

    void handle() {
        const Request request{parser_->get(), target_};
        if (server_.routes_.is_stream(request)) return start_stream();
        if (head_only_ && target_.path == "/api/stream") return stream_head_only();
        server_.routes_.answer(request, [self = shared_from_this()](std::function<Answer()> make) {
            asio::post(self->stream_.get_executor(), [self, make = std::move(make)] { self->write(make()); });
        });
    }

    void refuse(http::status status, const std::string& message) {
        keep_alive_ = false;
        Answer answer = error_answer(status, message);
        if (status == http::status::method_not_allowed)
            answer.fields.emplace_back(http::field::allow,
                                       server_.routes_.allowed_methods(target_.path).value_or("GET, HEAD, POST"));
        write(std::move(answer));
    }

    // `length`: the Content-Length of a head sent without its body, that of the GET it stands for.
    template <class Body>
    void send(std::shared_ptr<http::response<Body>> response, Answer& answer,
              std::optional<uint64_t> length = std::nullopt) {
        if (!answer.type.empty()) response->set(http::field::content_type, answer.type);
        set_common_fields(*response);
        for (const auto& [name, value] : answer.fields) response->set(name, value);
        if (cookie_) response->set(http::field::set_cookie, *cookie_);
        response->keep_alive(keep_alive_);
        response->prepare_payload();
        if (length) response->content_length(*length);
        stream_.expires_after(answer_deadline);
        http::async_write(
            stream_, *response,
            [self = shared_from_this(), response, held = std::move(answer.held)](beast::error_code error, size_t) {
                if (error) return self->close();
                if (!self->keep_alive_) return self->finish();
                self->read_head();
            });
    }

    void write(Answer answer) {
        if (closed_) return;
        if (head_only_) {
            const uint64_t length = answer.file.is_open() ? answer.file.size()
                                    : answer.shared       ? answer.shared->size()
                                                          : answer.body.size();
            auto response = std::make_shared<http::response<http::empty_body>>(answer.status, 11);
            return send(response, answer, length);
        }
        if (answer.file.is_open()) {
            auto response = std::make_shared<http::response<http::file_body>>(answer.status, 11);
            response->body() = std::move(answer.file);
            return send(response, answer);
        }
        if (answer.shared) {
            // Held until sent: the answer only points into it.
            auto response = std::make_shared<http::response<http::span_body<const char>>>(answer.status, 11);
            response->body() = {answer.shared->data(), answer.shared->size()};
            if (!answer.held) answer.held = answer.shared;
            return send(response, answer);
        }
        auto response = std::make_shared<http::response<http::string_body>>(answer.status, 11);
        response->body() = std::move(answer.body);
        send(response, answer);
    }

    http::response_header<> stream_head() const {
        http::response_header<> head;
        head.version(11);
        head.result(http::status::ok);
        head.set(http::field::content_type, "text/event-stream");
        set_common_fields(head);
        head.set(http::field::connection, "close");
        if (cookie_) head.set(http::field::set_cookie, *cookie_);
        return head;
    }

    // The head and the first message are the answer to the request: sent whole, within the
    // answer's deadline, however long. Later messages go by send_frame.
    void start_stream() {
        beast::error_code error;
        stream_.socket().non_blocking(true, error);
        stream_.socket().set_option(asio::socket_base::send_buffer_size(stream_send_buffer), error);
        server_.streams_.insert(this);
        const auto snapshot = server_.session_.latest();
        stream_version = snapshot->version;
        const auto first = std::make_shared<const std::string>(wire_text(stream_head()) +
                                                               server_.routes_.stream_message(*snapshot, stream_calls));
        finish_frame(first, 0);
        read_until_hang_up();
    }

    void stream_head_only() {
        keep_alive_ = false;
        auto head = std::make_shared<const std::string>(wire_text(stream_head()));
        stream_.expires_after(answer_deadline);
        asio::async_write(stream_, asio::buffer(*head),
                          [self = shared_from_this(), head](beast::error_code error, size_t) {
                              if (error) return self->close();
                              self->finish();
                          });
    }

    // Sends the rest of `message` from `sent` on; no other message starts meanwhile.
    void finish_frame(const std::shared_ptr<const std::string>& message, size_t sent) {
        frame_pending_ = true;
        stream_.expires_after(answer_deadline);
        asio::async_write(stream_, asio::buffer(message->data() + sent, message->size() - sent),
                          [self = shared_from_this(), message](beast::error_code error, size_t) {
                              if (error || self->drop_when_sent_) return self->close();
                              self->frame_pending_ = false;
                              self->stream_.expires_never();
                              self->server_.catch_up(*self);
                          });
    }

    // Whatever the client still sends is read and dropped until it hangs up (or the deadline
    // passes): a stream's client sends nothing more, and a finished connection is drained.
    void read_until_hang_up() {
        stream_.async_read_some(asio::buffer(scratch_), [self = shared_from_this()](beast::error_code error, size_t) {
            if (error) return self->close();
            self->read_until_hang_up();
        });
    }

    void finish() {
        beast::error_code error;
        stream_.socket().shutdown(tcp::socket::shutdown_send, error);
        stream_.expires_after(drain_time);
        enter_idle();
        read_until_hang_up();
    }

    void enter_idle() {
        if (!closed_ && !idle_place_) idle_place_ = server_.idle_.insert(server_.idle_.end(), this);
    }
    void leave_idle() {
        if (idle_place_) server_.idle_.erase(*idle_place_);
        idle_place_.reset();
    }

    beast::tcp_stream stream_;
    LiveServer& server_;
    beast::flat_buffer buffer_;
    std::optional<http::request_parser<http::string_body>> parser_;
    // A chunked body's sizes and extensions together, held to the body's limit.
    uint64_t chunked_bytes_ = 0;
    std::function<void(std::uint64_t, beast::string_view, beast::error_code&)> count_chunk_ =
        [this](std::uint64_t size, beast::string_view extensions, beast::error_code& error) {
            chunked_bytes_ += size + extensions.size();
            if (chunked_bytes_ > largest_request_body) error = http::error::body_limit;
        };
    Target target_;
    bool keep_alive_ = false;
    bool head_only_ = false;       // a HEAD: the answer's head without its body
    bool frame_pending_ = false;   // a stream's message is still being sent
    bool drop_when_sent_ = false;  // and the stream is let go once it is
    bool closed_ = false;
    std::optional<std::list<Connection*>::iterator> idle_place_;
    std::optional<std::string> cookie_;
    std::array<char, 4096> scratch_{};
};

LiveServer::LiveServer(LiveSession& session, const PageFiles& page, std::optional<std::filesystem::path> sound_folder,
                       bool library_plays)
    : acceptor_(io_),
      idle_timer_(io_),
      session_(session),
      routes_(session, page, std::move(sound_folder), library_plays) {
    // Frames are published on the host thread; the streams are fed on the server's.
    session_.on_publish([this] {
        if (!broadcast_pending_.exchange(true))
            asio::post(io_, [this] {
                broadcast_pending_ = false;
                broadcast();
            });
    });
}

LiveServer::~LiveServer() {
    stop();
    session_.on_publish({});
}

int LiveServer::bind(const std::string& address, int port) {
    const bool bracketed = address.size() > 2 && address.front() == '[' && address.back() == ']';
    const std::string name = bracketed ? address.substr(1, address.size() - 2) : address;
    const std::string not_ours = "the address is not one of this machine's (see --listen)";
    beast::error_code error;
    asio::ip::address ip = asio::ip::make_address(name, error);
    if (error) {
        // A name of this machine, such as localhost.
        tcp::resolver resolver(io_);
        const auto found = resolver.resolve(name, "", tcp::resolver::passive, error);
        if (error || found.empty()) throw ListenError(false, not_ours);
        ip = found.begin()->endpoint().address();
    }
    const tcp::endpoint endpoint(ip, static_cast<unsigned short>(port));
    acceptor_.open(endpoint.protocol(), error);
#if defined(_WIN32)
    // Windows' SO_REUSEADDR would let this bind a port another program listens on; exclusive use
    // refuses that, and lets no other program take this one.
    if (!error)
        acceptor_.set_option(asio::detail::socket_option::boolean<SOL_SOCKET, SO_EXCLUSIVEADDRUSE>(true), error);
#else
    // Reuse of an address in TIME_WAIT only, never a port another program holds.
    if (!error) acceptor_.set_option(asio::socket_base::reuse_address(true), error);
#endif
    if (!error) acceptor_.bind(endpoint, error);
    if (error) {
        beast::error_code ignored;
        acceptor_.close(ignored);
        // Windows says a port held for exclusive use is denied.
        if (error == asio::error::address_in_use || (windows_system && error == asio::error::access_denied))
            throw ListenError(true, "the port is in use by another program (choose one with --port)");
        throw ListenError(false, not_ours);
    }
    acceptor_.listen(asio::socket_base::max_listen_connections);

    std::set<std::string> hosts = {ip.is_v6() ? "[" + ip.to_string() + "]" : ip.to_string()};
    if (ip.to_string() != name) hosts.insert(name);  // the name it was given
    if (ip.is_unspecified()) hosts.merge(machine_addresses(ip.is_v6()));
    if (!ip.is_loopback()) token_ = random_token();
    const int bound = acceptor_.local_endpoint().port();
    checks_.emplace(std::move(hosts), bound, token_);
    return bound;
}

void LiveServer::start() {
    accept();
    keep_streams_alive();
    thread_ = std::thread([this] { serve(); });
}

void LiveServer::serve() {
    while (true) {
        try {
            io_.run();
            return;
        } catch (const std::exception& error) {
            // The handler that threw took its connection with it; every other one goes on.
            std::fprintf(stderr, "kestrawing-live: a connection failed and was closed: %s\n", error.what());
        }
    }
}

void LiveServer::stop() {
    io_.stop();
    if (thread_.joinable()) thread_.join();
    beast::error_code error;
    acceptor_.close(error);
}

void LiveServer::accept() {
    acceptor_.async_accept([this](beast::error_code error, tcp::socket socket) {
        if (error == asio::error::operation_aborted) return;
        if (error) {
            // Out of descriptors, say: try again shortly rather than spin.
            auto retry = std::make_shared<asio::steady_timer>(io_, std::chrono::milliseconds(50));
            retry->async_wait([this, retry](beast::error_code) { accept(); });
            return;
        }
        if (connections_ >= largest_connection_count && !idle_.empty()) idle_.front()->close();
        if (connections_ < largest_connection_count)
            std::make_shared<Connection>(std::move(socket), *this)->start();
        else
            refuse_busy(socket);
        accept();
    });
}

void LiveServer::refuse_busy(tcp::socket& socket) {
    static const std::string busy = [] {
        http::response<http::string_body> answer(http::status::service_unavailable, 11);
        answer.set(http::field::content_type, "application/json");
        set_common_fields(answer);
        answer.keep_alive(false);
        answer.body() = R"({"error": "the server has )" + std::to_string(largest_connection_count) +
                        R"( connections open, every one busy, the most it takes; try again later"})";
        answer.prepare_payload();
        return wire_text(answer);
    }();
    beast::error_code ignored;
    socket.non_blocking(true, ignored);
    socket.write_some(asio::buffer(busy), ignored);
    // What the client sent already is read, so that closing does not reset the answer away.
    std::array<char, 4096> sent{};
    socket.read_some(asio::buffer(sent), ignored);
    socket.shutdown(tcp::socket::shutdown_both, ignored);
    socket.close(ignored);
}

std::vector<std::shared_ptr<Connection>> LiveServer::held_streams() const {
    // Held while sending, since a stream that fails leaves the set.
    std::vector<std::shared_ptr<Connection>> streams;
    streams.reserve(streams_.size());
    for (Connection* stream : streams_) streams.push_back(stream->shared_from_this());
    return streams;
}

void LiveServer::broadcast() {
    const auto snapshot = session_.latest();
    if (snapshot->version == streamed_version_) return;
    streamed_version_ = snapshot->version;
    streamed_since_idle_ = true;
    const auto streams = held_streams();
    // Streams at the same place in the sound-call log share one message.
    std::map<size_t, std::pair<std::shared_ptr<const std::string>, size_t>> messages;
    for (const auto& stream : streams) {
        auto found = messages.find(stream->stream_calls);
        if (found == messages.end()) {
            size_t next = stream->stream_calls;
            auto message = std::make_shared<const std::string>(routes_.stream_message(*snapshot, next));
            found = messages.emplace(stream->stream_calls, std::make_pair(std::move(message), next)).first;
        }
        if (stream->send_frame(found->second.first)) {
            stream->stream_calls = found->second.second;
            stream->stream_version = snapshot->version;
        }
    }
}

void LiveServer::catch_up(Connection& stream) {
    const auto snapshot = session_.latest();
    if (snapshot->version == stream.stream_version) return;
    size_t next = stream.stream_calls;
    if (stream.send_frame(std::make_shared<const std::string>(routes_.stream_message(*snapshot, next)))) {
        stream.stream_calls = next;
        stream.stream_version = snapshot->version;
    }
}

void LiveServer::keep_streams_alive() {
    static const auto idle = std::make_shared<const std::string>(": idle\n\n");
    if (!streamed_since_idle_)
        for (const auto& stream : held_streams()) stream->send_frame(idle);
    streamed_since_idle_ = false;
    idle_timer_.expires_after(stream_keepalive);
    idle_timer_.async_wait([this](beast::error_code error) {
        if (!error) keep_streams_alive();
    });
}

}  // namespace kestrawing::live
