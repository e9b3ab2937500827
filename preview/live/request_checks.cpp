// SPDX-License-Identifier: MIT
#include "request_checks.h"

#include <algorithm>
#include <cctype>

#include <nlohmann/json.hpp>

namespace kestrawing::live {

namespace {

// Splits a request target into its path and decoded query, and decides from the head and the
// announced body length whether a request may go on. split_target comes first, since the token is
// looked for in the decoded query. check then tests host, token, method and encoding, and for a
// POST also origin, type and length; it returns the first refusal, or nothing when all pass. The
// hosts, port and token are set by the constructor and only read afterwards.
std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Only spaces and tabs count as blank; a text of nothing else gives an empty one.
std::string trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// An escape that is cut short or not hexadecimal is kept as sent: "%41" becomes "A" (4 * 16 + 1 =
// 65), while "%4" and "%zz" stay as they are. The result may hold any byte, NUL included.
std::string percent_decoded(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            out += ' ';
        } else if (text[i] == '%' && i + 2 < text.size() && hex_digit(text[i + 1]) >= 0 &&
                   hex_digit(text[i + 2]) >= 0) {
            out += static_cast<char>(hex_digit(text[i + 1]) * 16 + hex_digit(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Comparing a secret takes the same time wherever the first difference is.
bool same_secret(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    unsigned char difference = 0;
    // XOR gives 0 only for equal bytes and OR keeps every bit once set, so the loop can run to the
    // end and still remember a difference.
    for (size_t i = 0; i < a.size(); ++i) difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

// A missing field and an empty one look alike here; where the difference matters, check uses find
// itself.
std::string field(const http::request_header<>& head, http::field name) {
    const auto found = head.find(name);
    return found == head.end() ? std::string() : std::string(found->value());
}

Refusal refused(http::status status, const std::string& message) { return {status, "request: " + message}; }

}  // namespace

Target split_target(const std::string& target) {
    Target split;
    const size_t mark = target.find('?');
    split.path = target.substr(0, mark);
    if (mark == std::string::npos) return split;
    const std::string query = target.substr(mark + 1);
    // "a=1&b&a=2" gives a = "1" and b = "": emplace keeps the first value of a repeated name.
    // Pairs are cut before they are decoded, so an encoded & or = inside a value does not split
    // it.
    for (size_t begin = 0; begin <= query.size();) {
        size_t end = query.find('&', begin);
        if (end == std::string::npos) end = query.size();
        const std::string pair = query.substr(begin, end - begin);
        const size_t equals = pair.find('=');
        if (!pair.empty())
            split.query.emplace(percent_decoded(pair.substr(0, equals)),
                                equals == std::string::npos ? std::string() : percent_decoded(pair.substr(equals + 1)));
        begin = end + 1;
    }
    return split;
}

std::string json_quoted(const std::string& text, size_t longest) {
    // longest counts bytes before quoting. The cut may fall inside a UTF-8 character, and the
    // replace handler then writes a replacement character where dump would otherwise throw.
    const bool cut = text.size() > longest;
    return nlohmann::json(text.substr(0, longest)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) +
           (cut ? "..." : "");
}

RequestChecks::RequestChecks(std::set<std::string> hosts, int port, std::optional<std::string> token)
    : hosts_(std::move(hosts)), port_(port), token_(std::move(token)) {
    hosts_.insert({"127.0.0.1", "localhost", "[::1]"});
}

// Only the client's text is lowered, so the names given to the constructor must be lower case
// already. With port 8080, "LOCALHOST:8080" and "localhost" pass, "localhost:9090" does not.
bool RequestChecks::allowed_host(const std::string& host) const {
    const std::string name = lower(host);
    const std::string port = ":" + std::to_string(port_);
    for (const std::string& ours : hosts_)
        if (name == ours || name == ours + port) return true;
    return false;
}

// Reads *token_ without testing it, so it may be called only when a token is set. A wrong token in
// the query does not end the search: a right one in the cookie still counts.
bool RequestChecks::has_token(const http::request_header<>& head, const Target& target) const {
    const auto query = target.query.find("token");
    if (query != target.query.end() && same_secret(query->second, *token_)) return true;
    const std::string cookies = field(head, http::field::cookie);
    const std::string key = std::string(token_cookie_name) + "=";
    for (size_t begin = 0; begin < cookies.size();) {
        while (begin < cookies.size() && cookies[begin] == ' ') ++begin;
        size_t end = cookies.find(';', begin);
        if (end == std::string::npos) end = cookies.size();
        const std::string cookie = cookies.substr(begin, end - begin);
        // The key ends in "=", so a cookie whose name merely begins with the token's name does not
        // match.
        if (cookie.rfind(key, 0) == 0 && same_secret(cookie.substr(key.size()), *token_)) return true;
        begin = end + 1;
    }
    return false;
}

std::optional<Refusal> RequestChecks::check(const http::request_header<>& head, const Target& target,
                                            std::optional<uint64_t> content_length, bool chunked) const {
    const auto host = head.find(http::field::host);
    if (host == head.end())
        return refused(http::status::forbidden, "no Host header; expected this server's own address");
    if (!allowed_host(std::string(host->value())))
        return refused(http::status::forbidden, "the host " + json_quoted(std::string(host->value())) +
                                                    " is not this server's; expected 127.0.0.1, localhost, [::1] "
                                                    "or the --listen address, with or without the port");
    if (token_ && !has_token(head, target))
        return refused(http::status::unauthorized,
                       "no valid token; open the address with the token the program printed at start");
    const bool post = head.method() == http::verb::post;
    if (!post && head.method() != http::verb::get)
        return refused(
            http::status::method_not_allowed,
            "the method " + json_quoted(std::string(head.method_string())) + " is not served; expected GET or POST");
    if (head.find(http::field::content_encoding) != head.end())
        return refused(http::status::unsupported_media_type,
                       "the body is encoded (Content-Encoding " +
                           json_quoted(field(head, http::field::content_encoding)) + "); expected a body as it is");
    // The remaining tests concern requests that carry a body, so a GET is done here.
    if (!post) return std::nullopt;
    const auto origin = head.find(http::field::origin);
    const std::string own_origin = "http://" + lower(std::string(host->value()));
    if (origin != head.end() && lower(std::string(origin->value())) != own_origin)
        return refused(http::status::forbidden, "the origin " + json_quoted(std::string(origin->value())) +
                                                    " is not this server's; expected " + json_quoted(own_origin) +
                                                    " or none");
    const std::string type = field(head, http::field::content_type);
    // Parameters after the semicolon are ignored, so "Application/JSON; charset=utf-8" is
    // accepted.
    if (trimmed(lower(type.substr(0, type.find(';')))) != "application/json")
        return refused(http::status::unsupported_media_type, "a POST needs Content-Type: application/json, got " +
                                                                 (type.empty() ? "none" : json_quoted(type)));
    const std::string limit = std::to_string(largest_request_body) + " bytes";
    if (content_length && *content_length > largest_request_body)
        return refused(http::status::payload_too_large,
                       "the body is larger than " + limit + ": Content-Length is " + std::to_string(*content_length));
    // A chunked body announces no length, so its size cannot be judged from the head.
    if (!content_length && !chunked)
        return refused(http::status::length_required,
                       "a POST needs a Content-Length or a chunked body of at most " + limit + ", got neither");
    return std::nullopt;
}

// Hands out the session's own token without comparing the one in the query, so it must be called
// only for a request that check has let through. The token is written unencoded and must not
// contain a semicolon, where has_token would cut it.
std::optional<std::string> RequestChecks::token_cookie(const Target& target) const {
    if (!token_ || !target.query.count("token")) return std::nullopt;
    return std::string(token_cookie_name) + "=" + *token_ + "; Path=/; HttpOnly; SameSite=Strict";
}

}  // namespace kestrawing::live
