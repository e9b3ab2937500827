// SPDX-License-Identifier: MIT
#include "request_checks.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace kestrawing::live {

namespace {

// Decides from a request's head alone whether it is to be served, and splits its target into
// scheme, authority, path and query. A target goes through split_target first and the result is
// handed to RequestChecks::check, which asks about addressing, framing, method and, for a POST,
// origin and type. The first refusal found is the answer, with its status and message; an empty
// optional lets the request through. The order matters, since later checks rely on the single Host
// that the first one made sure of.
std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Strips spaces and tabs, the blanks HTTP allows around a value. Text of nothing else gives an
// empty string.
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

// Decodes one name or value of a query: "a%2Fb+c" becomes "a/b c". A percent sign without two hex
// digits after it stays as it is, so "100%" is unchanged.
std::string percent_decoded(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            out += ' ';
        } else if (text[i] == '%' && i + 2 < text.size() && hex_digit(text[i + 1]) >= 0 &&
                   hex_digit(text[i + 2]) >= 0) {
            out += static_cast<char>(hex_digit(text[i + 1]) * 16 + hex_digit(text[i + 2]));
            // The two digits are used up; the loop's own step passes the percent sign.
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
    for (size_t i = 0; i < a.size(); ++i) difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

// A missing field and an empty one both give an empty string; where the difference matters,
// callers use find() themselves.
std::string field(const http::request_header<>& head, http::field name) {
    const auto found = head.find(name);
    return found == head.end() ? std::string() : std::string(found->value());
}

Refusal refused(http::status status, const std::string& message) { return {status, "request: " + message}; }

// The transfer codings of every Transfer-Encoding field, in order, lower case.
std::vector<std::string> transfer_codings(const http::request_header<>& head) {
    std::vector<std::string> codings;
    // The field may be sent several times; together the fields make one list.
    const auto [first, last] = head.equal_range(http::field::transfer_encoding);
    for (auto entry = first; entry != last; ++entry) {
        const std::string value(entry->value());
        // With <= an empty last piece counts as well: "gzip," gives "gzip" and "", and an empty
        // value gives one empty coding. Such a list does not end with chunked, so framing_refusal
        // turns it down instead of taking the field for absent.
        for (size_t begin = 0; begin <= value.size();) {
            size_t end = value.find(',', begin);
            if (end == std::string::npos) end = value.size();
            codings.push_back(lower(trimmed(value.substr(begin, end - begin))));
            begin = end + 1;
        }
    }
    return codings;
}

// The scheme of an absolute-form target ("http" of "http://host/path"), and where its authority
// starts; nothing for a target of another form.
std::optional<std::pair<std::string, size_t>> absolute_scheme(const std::string& target) {
    const size_t colon = target.find("://");
    if (colon == std::string::npos || colon == 0 || !std::isalpha(static_cast<unsigned char>(target[0])))
        return std::nullopt;
    for (size_t i = 0; i < colon; ++i) {
        const unsigned char c = static_cast<unsigned char>(target[i]);
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return std::nullopt;
    }
    return std::make_pair(lower(target.substr(0, colon)), colon + 3);
}

// The host a request names, once it names exactly one: an absolute-form target names the server
// in place of Host, which is then not looked at.
std::string addressed_host(const http::request_header<>& head, const Target& target) {
    // Host is read without testing that it is there: addressing_refusal has counted exactly one
    // before this is called.
    return target.authority ? *target.authority : std::string(head.find(http::field::host)->value());
}

std::string body_limit() { return std::to_string(largest_request_body) + " bytes"; }

// Whether the body's end can be told, and its size within the limit.
std::optional<Refusal> framing_refusal(const http::request_header<>& head, std::optional<uint64_t> content_length,
                                       bool chunked) {
    if (const auto codings = transfer_codings(head); !codings.empty()) {
        std::string list;
        for (const std::string& coding : codings) list += (list.empty() ? "" : ", ") + coding;
        // The header's list and the caller's `chunked` must agree. "chunked, gzip" is refused here
        // as a bad request, "gzip, chunked" below as not implemented, and "chunked" alone passes.
        if (codings.back() != "chunked" || !chunked)
            return refused(http::status::bad_request, "the body's end cannot be told: Transfer-Encoding " +
                                                          quoted_excerpt(list) + " does not end with chunked");
        if (codings.size() > 1)
            return refused(http::status::not_implemented,
                           "the transfer coding " + quoted_excerpt(list) + " is not served; expected chunked alone");
    }
    // Only a length told in the head can be compared here; a chunked body does not tell its size
    // in advance.
    if (content_length && *content_length > largest_request_body)
        return refused(http::status::payload_too_large, "the body is larger than " + body_limit() +
                                                            ": Content-Length is " + std::to_string(*content_length));
    return std::nullopt;
}

// A method served, a body as it is, and none but a POST's.
std::optional<Refusal> method_refusal(const http::request_header<>& head, std::optional<uint64_t> content_length,
                                      bool chunked) {
    const bool post = head.method() == http::verb::post;
    if (!post && head.method() != http::verb::get && head.method() != http::verb::head)
        return refused(http::status::method_not_allowed, "the method " +
                                                             quoted_excerpt(std::string(head.method_string())) +
                                                             " is not served; expected GET, HEAD or POST");
    // Asked of every method, and the field's presence is enough, whatever its value.
    if (head.find(http::field::content_encoding) != head.end())
        return refused(http::status::unsupported_media_type,
                       "the body is encoded (Content-Encoding " +
                           quoted_excerpt(field(head, http::field::content_encoding)) + "); expected a body as it is");
    // A Content-Length of 0 is no body and passes. When `chunked` is false the length must be
    // above 0 to get in here, so reading it in the message is sound.
    if (!post && (chunked || content_length.value_or(0) > 0))
        return refused(http::status::bad_request, "a " + std::string(head.method_string()) + " takes no body; got " +
                                                      (chunked ? std::string("a chunked one")
                                                               : "Content-Length " + std::to_string(*content_length)));
    return std::nullopt;
}

// A POST from our own page's origin or none, of JSON, its length told.
std::optional<Refusal> post_refusal(const http::request_header<>& head, const std::string& host,
                                    std::optional<uint64_t> content_length, bool chunked) {
    const auto origin = head.find(http::field::origin);
    const std::string own_origin = "http://" + lower(host);
    if (origin != head.end() && lower(std::string(origin->value())) != own_origin)
        return refused(http::status::forbidden, "the origin " + quoted_excerpt(std::string(origin->value())) +
                                                    " is not this server's; expected " + quoted_excerpt(own_origin) +
                                                    " or none");
    const std::string type = field(head, http::field::content_type);
    // Parameters after the semicolon are ignored and case does not count: "Application/JSON;
    // charset=utf-8" passes.
    if (trimmed(lower(type.substr(0, type.find(';')))) != "application/json")
        return refused(http::status::unsupported_media_type, "a POST needs Content-Type: application/json, got " +
                                                                 (type.empty() ? "none" : quoted_excerpt(type)));
    // A Content-Length of 0 is a length told, so an empty body gets past this check.
    if (!content_length && !chunked)
        return refused(http::status::length_required,
                       "a POST needs a Content-Length or a chunked body of at most " + body_limit() + ", got neither");
    return std::nullopt;
}

}  // namespace

// Takes both a plain path with a query and an absolute form. The path is left as sent, without
// percent decoding; only the query's names and values are decoded.
Target split_target(const std::string& sent) {
    Target split;
    std::string target = sent;
    if (const auto absolute = absolute_scheme(sent)) {
        // Without a path or query find_first_of gives npos, and min makes that the end of the
        // text.
        const size_t end = std::min(sent.find_first_of("/?", absolute->second), sent.size());
        split.scheme = absolute->first;
        split.authority = sent.substr(absolute->second, end - absolute->second);
        target = sent.substr(end);
        if (target.empty() || target.front() == '?') target = "/" + target;  // the origin's own path
    }
    const size_t mark = target.find('?');
    split.path = target.substr(0, mark);
    if (mark == std::string::npos) return split;
    const std::string query = target.substr(mark + 1);
    // The query is cut at "&" and "=" before decoding, so an encoded "%26" or "%3D" stays part of
    // its name or value.
    for (size_t begin = 0; begin <= query.size();) {
        size_t end = query.find('&', begin);
        if (end == std::string::npos) end = query.size();
        const std::string pair = query.substr(begin, end - begin);
        // The first equals sign divides the pair: "a=b=c" is "a" with "b=c". A name without one
        // gets an empty value, and the empty pair in "a=1&&b" is skipped.
        const size_t equals = pair.find('=');
        if (!pair.empty())
            split.query.emplace(percent_decoded(pair.substr(0, equals)),
                                equals == std::string::npos ? std::string() : percent_decoded(pair.substr(equals + 1)));
        begin = end + 1;
    }
    return split;
}

// The hosts must come in lower case, IPv6 ones in brackets, since allowed_host compares them as
// they stand with the lowered name.
RequestChecks::RequestChecks(std::set<std::string> hosts, int port, std::optional<std::string> token)
    : hosts_(std::move(hosts)), port_(port), token_(std::move(token)) {
    // The loopback names are accepted whatever address the program listens on.
    hosts_.insert({"127.0.0.1", "localhost", "[::1]"});
}

// The whole name must match, with this server's port or with none: for port 8080 "LOCALHOST:8080"
// and "localhost" pass, "localhost:81" does not. Another name that resolves to this machine is
// refused too.
bool RequestChecks::allowed_host(const std::string& host) const {
    const std::string name = lower(host);
    const std::string port = ":" + std::to_string(port_);
    for (const std::string& ours : hosts_)
        if (name == ours || name == ours + port) return true;
    return false;
}

// Looks for the token in the query, then in the cookies; either is enough, so a wrong one in the
// query does not rule out a right cookie. token_ must be set, which addressing_refusal tests
// before calling.
bool RequestChecks::has_token(const http::request_header<>& head, const Target& target) const {
    const auto query = target.query.find("token");
    if (query != target.query.end() && same_secret(query->second, *token_)) return true;
    const std::string cookies = field(head, http::field::cookie);
    const std::string key = cookie_name() + "=";
    for (size_t begin = 0; begin < cookies.size();) {
        while (begin < cookies.size() && cookies[begin] == ' ') ++begin;
        size_t end = cookies.find(';', begin);
        if (end == std::string::npos) end = cookies.size();
        const std::string cookie = cookies.substr(begin, end - begin);
        // rfind from position 0 asks whether the cookie starts with the key. One that does not
        // match does not end the search.
        if (cookie.rfind(key, 0) == 0 && same_secret(cookie.substr(key.size()), *token_)) return true;
        begin = end + 1;
    }
    return false;
}

std::optional<Refusal> RequestChecks::addressing_refusal(const http::request_header<>& head,
                                                         const Target& target) const {
    // Counted before anything reads Host, and required even with an absolute target, whose
    // authority is then used in its place.
    const size_t hosts = head.count(http::field::host);
    if (hosts != 1)
        return refused(http::status::bad_request,
                       (hosts == 0 ? std::string("no Host header") : std::to_string(hosts) + " Host headers") +
                           "; expected one, this server's own address");
    if (target.scheme && *target.scheme != "http")
        return refused(http::status::forbidden, "the target's scheme " + quoted_excerpt(*target.scheme) +
                                                    " is not this server's; expected http or a path");
    const std::string host = addressed_host(head, target);
    if (!allowed_host(host))
        return refused(http::status::forbidden, "the host " + quoted_excerpt(host) +
                                                    " is not this server's; expected 127.0.0.1, localhost, [::1] "
                                                    "or the --listen address, with or without the port");
    // Without a token set, the host alone decides.
    if (token_ && !has_token(head, target))
        return refused(http::status::unauthorized,
                       "no valid token; open the address with the token the program printed at start");
    return std::nullopt;
}

std::optional<Refusal> RequestChecks::check(const http::request_header<>& head, const Target& target,
                                            std::optional<uint64_t> content_length, bool chunked) const {
    if (auto refusal = addressing_refusal(head, target)) return refusal;
    // Framing first, whatever the method: a body whose end cannot be told would be read as the
    // next request.
    if (auto refusal = framing_refusal(head, content_length, chunked)) return refusal;
    if (auto refusal = method_refusal(head, content_length, chunked)) return refusal;
    // GET and HEAD are finished here; origin, type and length are asked of a POST only.
    if (head.method() != http::verb::post) return std::nullopt;
    return post_refusal(head, addressed_host(head, target), content_length, chunked);
}

// The cookie that lets later requests do without the token in their address. Ask for it only after
// check() has let the request through, since here the query's token is looked for but not
// compared. HttpOnly keeps it from the page's scripts, SameSite=Strict from requests that other
// sites start, and without an expiry it lasts for the browser's session.
std::optional<std::string> RequestChecks::token_cookie(const Target& target) const {
    if (!token_ || !target.query.count("token")) return std::nullopt;
    return cookie_name() + "=" + *token_ + "; Path=/; HttpOnly; SameSite=Strict";
}

// Browsers do not keep cookies apart by port, so the port in the name lets servers on several
// ports of one host each have their own.
std::string RequestChecks::cookie_name() const { return "kestrawing_token_" + std::to_string(port_); }

}  // namespace kestrawing::live
