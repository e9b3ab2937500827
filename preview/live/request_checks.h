// SPDX-License-Identifier: MIT
#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>

#include <boost/beast/http.hpp>

#include "shown_text.h"

namespace kestrawing::live {

namespace http = boost::beast::http;
using scenario::quoted_excerpt;

// Request bodies are small JSON; anything larger is refused as soon as it shows. A chunked
// body's extensions count towards it.
constexpr size_t largest_request_body = 64 * 1024;
// A request's line and header fields; a chunked body's trailer fields are held to it too.
constexpr size_t largest_request_head = 16 * 1024;

// A request refused before any route sees it.
struct Refusal {
    http::status status;
    std::string message;
};

// A request target split into its path (as sent) and its query (decoded). An absolute-form
// target (`http://127.0.0.1:8700/api/state`) names the server it is for, in place of Host.
struct Target {
    std::string path;
    std::map<std::string, std::string> query;
    std::optional<std::string> scheme, authority;  // of an absolute-form target, the scheme lower case
};
Target split_target(const std::string& target);

// Who may use the session. The page drives a process on this machine, so a request must name
// one of our own addresses as its host (a page of another site that rebinds its name to
// 127.0.0.1 names its own), must not come from another origin's page, and must be JSON (a form
// or a no-cors fetch of another site can send neither that type nor another origin's headers).
// Off the loopback address it must also carry the token printed at start.
class RequestChecks {
public:
    // `hosts`: the addresses the server is reached by, as a Host header names them without the
    // port (IPv6 in brackets). `token`: required when present.
    RequestChecks(std::set<std::string> hosts, int port, std::optional<std::string> token);

    // Everything that can be judged from the head, for every method: host, token, the body's
    // framing and size, method, origin, encoding and type. Every refusal closes the connection.
    std::optional<Refusal> check(const http::request_header<>& head, const Target& target,
                                 std::optional<uint64_t> content_length, bool chunked) const;
    // The cookie that keeps the token after a first visit with it in the query.
    std::optional<std::string> token_cookie(const Target& target) const;
    // The cookie's name: of this server's own port, so that instances on other ports of the
    // same host keep theirs.
    std::string cookie_name() const;

private:
    bool allowed_host(const std::string& host) const;
    bool has_token(const http::request_header<>& head, const Target& target) const;
    // The Host and the token: a request for another server, or without the token it needs.
    std::optional<Refusal> addressing_refusal(const http::request_header<>& head, const Target& target) const;

    std::set<std::string> hosts_;
    int port_;
    std::optional<std::string> token_;
};

}  // namespace kestrawing::live
