// SPDX-License-Identifier: MIT
#pragma once
#include <atomic>
#include <chrono>
#include <list>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio.hpp>

#include "request_checks.h"
#include "routes.h"

namespace kestrawing::live {

// Every connection, the page's streams among them, up to this many. Past them a connection that
// has sent no whole request head yet (or is only being drained) makes room, the oldest first, so
// that idle connections cannot lock a page out; when every one is busy, more are refused at once.
constexpr size_t largest_connection_count = 512;
// A request's head and body together must arrive within this, however slowly it trickles.
constexpr auto request_deadline = std::chrono::seconds(10);
// An answer must be taken within this, or the connection is dropped.
constexpr auto answer_deadline = std::chrono::seconds(30);
// What the system holds of one connection's answers not yet taken by its client: a client that
// pipelines requests without reading the answers fills this and is then not read from, so that
// it costs neither memory nor the time of the other clients. A stream's holds a few frames; the
// system may give either less.
constexpr int connection_send_buffer = 64 * 1024;
constexpr int stream_send_buffer = 1024 * 1024;

class ListenError : public std::runtime_error {
public:
    ListenError(bool in_use, const std::string& what) : std::runtime_error(what), in_use(in_use) {}
    bool in_use;  // the port is taken; otherwise the address is not one of this machine's
};

class Connection;

// The live page's HTTP server: one event loop on a thread of its own for every connection, so
// that no client, however slow, holds up another or the session's frames.
class LiveServer {
public:
    // `library_plays`: a real GaugeSound plays the sounds, so the page only shows the calls.
    LiveServer(LiveSession& session, const PageFiles& page, std::optional<std::filesystem::path> sound_folder,
               bool library_plays = false);
    ~LiveServer();
    LiveServer(const LiveServer&) = delete;
    LiveServer& operator=(const LiveServer&) = delete;

    // Binds `address` (a numeric address, IPv6 with or without brackets) and `port` (0: any
    // free one); returns the port. Off the loopback address every request needs a token, made
    // here. Throws ListenError.
    int bind(const std::string& address, int port);
    // The token requests must carry, when one is needed.
    const std::optional<std::string>& token() const { return token_; }
    // Serves on the server's thread.
    void start();
    // Stops at once, whatever clients do, and closes every connection.
    void stop();

private:
    friend class Connection;
    void accept();
    void refuse_busy(boost::asio::ip::tcp::socket& socket);
    // The streams, each held by one more owner, for sending to them all.
    std::vector<std::shared_ptr<Connection>> held_streams() const;
    void broadcast();
    // A stream that has sent a message to its end gets the newest frame if it missed one meanwhile.
    void catch_up(Connection& stream);
    void keep_streams_alive();
    void serve();

    // Before the event loop: connections it still holds when it goes count themselves off here.
    // Only on the server's thread, or once it has ended.
    size_t connections_ = 0;
    std::list<Connection*> idle_;  // oldest first: waiting for a request head, or being drained
    std::set<Connection*> streams_;
    boost::asio::io_context io_;
    boost::asio::ip::tcp::acceptor acceptor_;
    boost::asio::steady_timer idle_timer_;
    LiveSession& session_;
    LiveRoutes routes_;
    std::optional<RequestChecks> checks_;
    std::optional<std::string> token_;
    std::thread thread_;
    std::atomic<bool> broadcast_pending_{false};
    // Only on the server's thread:
    uint64_t streamed_version_ = 0;
    bool streamed_since_idle_ = false;
};

}  // namespace kestrawing::live
