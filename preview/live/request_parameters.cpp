// SPDX-License-Identifier: MIT
#include "request_parameters.h"

#include <regex>
#include <string>

#include "input_error.h"
#include "strict_json.h"

namespace kestrawing::live {

// Turns query texts and the request body into checked values for the routes, and throws InputError
// quoting what did not fit. The number readers match the whole text against a pattern that limits
// its digits before they convert it, so the conversion cannot overflow.
std::string query_parameter(const Target& target, const char* name) {
    const auto found = target.query.find(name);
    return found == target.query.end() ? std::string() : found->second;
}

nlohmann::json body_object(const std::string& body) {
    const nlohmann::json object = scenario::parse_strict_json(body, request_source);
    if (!object.is_object())
        throw scenario::InputError(std::string(request_source) + ": /: expected an object, got " +
                                   object.dump().substr(0, 40));
    return object;
}

int pixel_parameter(const Target& target, const char* name) {
    const std::string text = query_parameter(target, name);
    // "-12" passes; "+12", "1.5" and the empty text of a missing parameter are refused.
    static const std::regex number("-?[0-9]{1,6}");
    if (!std::regex_match(text, number))
        throw scenario::InputError(std::string(request_source) + ": " + name +
                                   ": expected a whole number of pixels, got " + json_quoted(text));
    return std::stoi(text);
}

std::optional<size_t> since_parameter(const Target& target) {
    // count tells a missing parameter from an empty one: "since=" goes on to the pattern and is
    // refused.
    if (!target.query.count("since")) return std::nullopt;
    const std::string text = query_parameter(target, "since");
    static const std::regex number("[0-9]{1,15}");
    if (!std::regex_match(text, number))
        throw scenario::InputError(std::string(request_source) + ": since: expected a call index, 0 or more, got " +
                                   json_quoted(text));
    return std::stoull(text);
}

}  // namespace kestrawing::live
