// SPDX-License-Identifier: MIT
#include "strict_json.h"

#include <set>
#include <vector>

#include "scenario.h"

namespace kestrawing::scenario {

using nlohmann::json;

namespace {

// Where each element's (line, column) is reported from the byte position the parser gives.
std::string line_and_column(std::string_view text, size_t position) {
    // The position counts from 1, so position - 1 bytes come before the one reported; 0 is handled
    // apart because the subtraction would wrap. For "{\n x" and position 4, three bytes are walked
    // and the result is 2:2. Columns count bytes, not characters.
    const size_t end = std::min(text.size(), position == 0 ? 0 : position - 1);
    size_t line = 1, column = 1;
    for (size_t i = 0; i < end; ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return std::to_string(line) + ":" + std::to_string(column);
}

// Follows the JSON path of the value being read, and stops at the first rule broken.
class Checker : public nlohmann::json_sax<json> {
public:
    // Neither argument is copied: the text and the source string must outlive the checker.
    Checker(std::string_view text, const std::string& source) : text_(text), source_(source) {}

    const std::string& error() const { return error_; }

    bool null() override { return value(); }
    bool boolean(bool) override { return value(); }
    bool number_integer(number_integer_t) override { return value(); }
    bool number_unsigned(number_unsigned_t) override { return value(); }
    bool number_float(number_float_t, const string_t&) override { return value(); }
    bool string(string_t&) override { return value(); }
    bool binary(binary_t&) override { return value(); }

    bool start_object(std::size_t) override { return open(true); }
    // A key arrives inside an open object, so there is a level to look at. The key is stored
    // before the duplicate test so that the path in the message ends with the repeated key.
    bool key(string_t& key) override {
        Level& level = levels_.back();
        level.key = key;
        if (!level.keys.insert(key).second)
            return fail(path(), "expected each key once in an object, got \"" + key + "\" again");
        return true;
    }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(false); }
    bool end_array() override { return close(); }

    bool parse_error(std::size_t position, const std::string& last_token,
                     const nlohmann::detail::exception& exception) override {
        if (exception.id == 406)  // a number the lexer read as infinite
            return fail(path(), "expected a number a double can hold, got " + last_token.substr(0, 40));
        // The library's message starts with its exception name and its own position. Cutting
        // through the first ": " drops both, as the file position is put in front instead.
        std::string detail = exception.what();
        const size_t colon = detail.find(": ");
        if (colon != std::string::npos) detail = detail.substr(colon + 2);
        error_ = source_ + ":" + line_and_column(text_, position) + ": not valid JSON: " + detail;
        return false;
    }

private:
    // One object or array that is still open. In an array "index" counts the finished elements,
    // which makes it the index of the one being read; in an object "key" gives the path step and
    // "keys" holds those seen so far.
    struct Level {
        bool object = false;
        size_t index = 0;
        std::string key;
        std::set<std::string> keys;
    };

    std::string path() const {
        std::string path;
        for (const Level& level : levels_) path += "/" + (level.object ? level.key : std::to_string(level.index));
        return path.empty() ? "/" : path;
    }

    bool fail(const std::string& path, const std::string& message) {
        error_ = source_ + ": " + path + ": " + message;
        return false;
    }

    // Runs after a value is complete. An array moves on to its next index, while an object waits
    // for its next key.
    bool value() {
        if (!levels_.empty() && !levels_.back().object) ++levels_.back().index;
        return true;
    }

    // Tested before the new level is added, so 16 levels pass, the 17th is refused and the path
    // leads to it.
    bool open(bool object) {
        if (levels_.size() >= max_json_depth)
            return fail(path(), "expected at most " + std::to_string(max_json_depth) +
                                    " levels of objects and arrays, got more");
        levels_.emplace_back();
        levels_.back().object = object;
        return true;
    }

    // The closed container is itself a value of its parent, so the level is removed first and the
    // parent then counted on: in [[1], 2] the path of the 2 is "/1".
    bool close() {
        levels_.pop_back();
        return value();
    }

    std::string_view text_;
    const std::string& source_;
    std::vector<Level> levels_;
    std::string error_;
};

}  // namespace

json parse_strict_json(std::string_view text, const std::string& source) {
    // The parser would only say "invalid literal" and show nothing of what it read.
    if (const size_t zero = text.find('\0'); zero != std::string_view::npos)
        throw ScenarioError(source + ":" + line_and_column(text, zero + 1) +
                            ": not valid JSON: expected UTF-8 text, found a zero byte (a binary or UTF-16 file?)");
    Checker checker(text, source);
    // A false result means that a handler stopped the pass, and those that do so have stored the
    // message first.
    if (!json::sax_parse(text, &checker)) throw ScenarioError(checker.error());
    // The finished document could no longer show a repeated key, which is why it is built in a
    // second parse after the checks.
    return json::parse(text);
}

}  // namespace kestrawing::scenario
