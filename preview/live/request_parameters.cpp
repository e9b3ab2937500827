// SPDX-License-Identifier: MIT
#include "request_parameters.h"

#include <algorithm>
#include <regex>
#include <string>

#include "input_error.h"
#include "strict_json.h"

namespace kestrawing::live {

std::string query_parameter(const Target& target, const char* name) {
    const auto found = target.query.find(name);
    return found == target.query.end() ? std::string() : found->second;
}

nlohmann::json body_object(const std::string& body, std::initializer_list<const char*> fields) {
    const nlohmann::json object = scenario::parse_strict_json(body, request_source);
    if (!object.is_object())
        throw scenario::InputError(std::string(request_source) + ": /: expected an object, got " +
                                   scenario::shown_json(object));
    for (const auto& item : object.items()) {
        if (std::any_of(fields.begin(), fields.end(), [&](const char* name) { return item.key() == name; })) continue;
        std::string list;
        for (const char* name : fields) list += (list.empty() ? "" : ", ") + std::string(name);
        throw scenario::InputError(std::string(request_source) + ": /" + scenario::path_key(item.key()) +
                                   ": unknown field; " + (list.empty() ? "expected none" : "expected one of " + list));
    }
    return object;
}

int pixel_parameter(const Target& target, const char* name) {
    const std::string text = query_parameter(target, name);
    static const std::regex number("-?[0-9]{1,6}");
    if (!std::regex_match(text, number))
        throw scenario::InputError(std::string(request_source) + ": " + name +
                                   ": expected a whole number of pixels, got " + quoted_excerpt(text));
    return std::stoi(text);
}

std::optional<size_t> since_parameter(const Target& target) {
    if (!target.query.count("since")) return std::nullopt;
    const std::string text = query_parameter(target, "since");
    static const std::regex number("[0-9]{1,15}");
    if (!std::regex_match(text, number))
        throw scenario::InputError(std::string(request_source) + ": since: expected a call index, 0 or more, got " +
                                   quoted_excerpt(text));
    return std::stoull(text);
}

}  // namespace kestrawing::live
