// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string>

#include "scenario.h"

using namespace kestrawing::scenario;

namespace {

// Gives the message back as text so that tables can compare it; "no error" stands for input that
// parsed. The file argument is a label and need not exist, but its stem serves as the scenario's
// name when the text has none.
std::string error_for(const std::string& text, const std::string& file = "bad.json") {
    try {
        parse_scenario(text, file);
    } catch (const ScenarioError& error) {
        return error.what();
    }
    return "no error";
}

// The same for a bare list of events, with "body" as the source that leads each message.
std::string untimed_error_for(const std::string& text) {
    try {
        parse_untimed_events(text, "body");
    } catch (const ScenarioError& error) {
        return error.what();
    }
    return "no error";
}

// A message runs source, JSON path, expectation. Text that is not JSON has no path and is located
// by line and column: the first case lacks a comma on its third line. Among the rules held here, a
// repeated key is refused and neither value wins, capture names that differ in case alone count as
// the same, and a given duration must reach the end of the last ramp, so 4 is too short for one
// that runs until 6.
TEST(ScenarioParser, BadInputsAreNamedByFilePathAndExpectation) {
    // message is a part of the expected text, so a case can stop before a long list of names.
    struct Case {
        const char* text;
        const char* message;
    };
    // Several inputs sit just past a limit. 4294967666 is 2^32 + 370 and would wrap to the
    // plausible row 370 in 32 bits; -2147483649 is one below the smallest 32-bit integer; 1e400 is
    // beyond the largest double, about 1.8e308. In the nesting case the outer object is level 1
    // and the events list level 2, so the sixteenth bracket, fifteen zeros into the path, is level
    // 17.
    const Case cases[] = {
        {"{\"events\": [\n  {\"t\": 1,\n   \"set\": \"power\" \"value\": 1}]}",
         "bad.json:3:"},  // the line of the stray field
        {"", "bad.json:1:1: not valid JSON"},
        {"[1, 2]", "bad.json: /: expected an object with \"events\""},
        {"{}", "bad.json: /events: missing"},
        {"{\"events\": {}}", "bad.json: /events: expected a list of events"},
        {"{\"events\": [], \"speed\": 2}", "bad.json: /speed: unknown field; expected one of name, "},
        {"{\"events\": [5]}", "bad.json: /events/0: expected an event object, got 5"},
        {"{\"events\": [{\"t\": 1}]}", "bad.json: /events/0: no action; expected exactly one of set, ramp"},
        {"{\"events\": [{\"t\": 1, \"set\": \"power\", \"write\": \"A\", \"value\": 1}]}",
         "bad.json: /events/0: more than one action"},
        {"{\"events\": [{\"set\": \"power\", \"value\": 1}]}", "bad.json: /events/0/t: missing"},
        {"{\"events\": [{\"t\": \"ten\", \"set\": \"power\", \"value\": 1}]}",
         "bad.json: /events/0/t: expected a number, got \"ten\""},
        {"{\"events\": [{\"t\": -1, \"set\": \"power\", \"value\": 1}]}",
         "bad.json: /events/0/t: expected seconds from 0 to 86400 (24 hours), got -1"},
        {"{\"events\": [{\"t\": 86400.5, \"set\": \"power\", \"value\": 1}]}",
         "bad.json: /events/0/t: expected seconds from 0 to 86400 (24 hours), got 86400.5"},
        {"{\"duration\": 1.2e8, \"events\": []}", "bad.json: /duration: expected seconds from 0 to 86400"},
        {"{\"duration\": 1e400, \"events\": []}",
         "bad.json: /duration: expected a number a double can hold, got 1e400"},
        {"{\"events\": [{\"t\": 0, \"set\": \"power\", \"value\": -1e400}]}",
         "bad.json: /events/0/value: expected a number a double can hold, got -1e400"},
        {"{\"events\": [], \"events\": []}",
         "bad.json: /events: expected each key once in an object, got \"events\" again"},
        {"{\"events\": [{\"t\": 0, \"set\": \"power\", \"value\": 1, \"value\": 2}]}",
         "bad.json: /events/0/value: expected each key once"},
        {"{\"events\": [{\"t\": 0, \"colour\": 1}]}",
         "bad.json: /events/0/colour: unknown field; expected one of set, "},
        {"{\"events\": [[[[[[[[[[[[[[[[1]]]]]]]]]]]]]]]]}",
         "bad.json: /events/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0: expected at most 16 levels of objects and arrays, got more"},
        {"{\"events\": [{\"t\": 0, \"set\": \"egt.1\", \"value\": 1}]}",
         "bad.json: /events/0/set: expected a simulator token (egt_rankine.1, "},
        {"{\"events\": [{\"t\": 0, \"set\": 0, \"value\": 1}]}", "/events/0/set: expected a simulator token"},
        {"{\"events\": [{\"t\": 0, \"set\": \"0x\", \"value\": 1}]}", "/events/0/set: expected a simulator token"},
        {"{\"events\": [{\"t\": 0, \"set\": \"power\"}]}", "bad.json: /events/0/value: missing"},
        {"{\"events\": [{\"t\": 0, \"set\": \"power\", \"value\": true}]}",
         "bad.json: /events/0/value: expected a number, got true"},
        {"{\"events\": [{\"t\": 0, \"set\": \"power\", \"value\": 1, \"until\": 3}]}",
         "bad.json: /events/0/until: unknown field; expected one of t, set, value"},
        {"{\"events\": [{\"t\": 5, \"until\": 5, \"ramp\": \"cht.1\", \"from\": 1, \"to\": 2}]}",
         "bad.json: /events/0/until: expected a time after \"t\", got 5"},
        {"{\"events\": [{\"t\": 5, \"until\": 9, \"ramp\": \"cht.1\", \"to\": 2}]}",
         "bad.json: /events/0/from: missing"},
        {"{\"events\": [{\"t\": 1, \"click\": 3}]}",
         "bad.json: /events/0/click: expected a button's tooltip such as \"eng1_step\""},
        {"{\"events\": [{\"t\": 1, \"click\": {\"gauge\": \"EDM700_L\", \"x\": 1.5, \"y\": 3}}]}",
         "bad.json: /events/0/click/x: expected a whole number of pixels from -2147483648 to 2147483647, got 1.5"},
        {"{\"events\": [{\"t\": 1, \"click\": {\"gauge\": \"EDM700_L\", \"x\": 1, \"y\": 4294967666}}]}",
         "bad.json: /events/0/click/y: expected a whole number of pixels from -2147483648 to 2147483647, got "
         "4294967666"},
        {"{\"events\": [{\"t\": 1, \"click\": {\"gauge\": \"EDM700_L\", \"x\": -2147483649, \"y\": 1}}]}",
         "bad.json: /events/0/click/x: expected a whole number of pixels"},
        {"{\"events\": [{\"t\": 1, \"click\": {\"x\": 1, \"y\": 3}}]}", "bad.json: /events/0/click/gauge: missing"},
        {"{\"events\": [{\"t\": 1, \"write\": \"\", \"value\": 2}]}",
         "bad.json: /events/0/write: expected a non-empty string, got \"\""},
        {"{\"events\": [{\"t\": 1, \"night\": 1}]}", "bad.json: /events/0/night: expected true or false, got 1"},
        {"{\"events\": [{\"t\": 1, \"panel_visible\": \"no\"}]}",
         "bad.json: /events/0/panel_visible: expected true or false"},
        {"{\"events\": [{\"t\": 1, \"capture\": \"a/b\"}]}",
         "bad.json: /events/0/capture: expected letters, digits, '-' or '_' only, got \"a/b\""},
        {"{\"events\": [{\"t\": 1, \"capture\": \"a\"}, {\"t\": 2, \"capture\": \"a\"}]}",
         "bad.json: /events/1/capture: the capture name \"a\" is used twice"},
        {"{\"duration\": 4, \"events\": [{\"t\": 1, \"until\": 6, \"ramp\": \"power\", \"from\": 0, \"to\": 1}]}",
         "bad.json: /duration: expected at least 6"},
        {"{\"name\": \"lean find\", \"events\": []}", "bad.json: /name: expected letters, digits"},
        {"{\"name\": \"nul\", \"events\": []}", "bad.json: /name: expected a name that is not a Windows device name"},
        {"{\"events\": [{\"t\": 1, \"capture\": \"Com7\"}]}",
         "bad.json: /events/0/capture: expected a name that is not a Windows device name"},
        {"{\"events\": [{\"t\": 1, \"capture\": \"a\"}, {\"t\": 2, \"capture\": \"A\"}]}",
         "bad.json: /events/1/capture: the capture name \"A\" is used twice"},
        {"{\"watch\": \"XMLSND1\", \"events\": []}", "bad.json: /watch: expected a list of named variables"},
        {"{\"watch\": [\"A\", 2], \"events\": []}", "bad.json: /watch/1: expected a named variable, got 2"},
    };
    for (const Case& c : cases) {
        const std::string message = error_for(c.text);
        EXPECT_NE(message.find(c.message), std::string::npos)
            << "input: " << c.text << "\nmessage: " << message << "\nexpected: " << c.message;
    }
}

// Events come out sorted by time, and those at the same time keep their order in the file: the
// capture at 3 s is written first and ends up last, while the ones at 2 s stay as written.
TEST(ScenarioParser, ReadsEveryKindOfEventInTimeOrder) {
    const Scenario scenario = parse_scenario(R"({
        "description": "all kinds",
        "watch": ["XMLSND5"],
        "events": [
            {"t": 3, "capture": "late"},
            {"t": 1, "until": 2.5, "ramp": "egt_rankine.2", "from": 1000, "to": 1500},
            {"t": 0, "set": "0x16c", "value": 1},
            {"t": 1, "set": 146, "value": 380},
            {"t": 2, "click": "eng1_leanfind"},
            {"t": 2, "click": {"gauge": "EDM700_R", "x": 84, "y": 370}},
            {"t": 2, "write": "XMLSND5", "value": 2},
            {"t": 2, "panel_visible": false},
            {"t": 2, "night": true}
        ]})",
                                             "dir/all_kinds.json");
    // The text gives no name, so it is the file's stem without the folder.
    EXPECT_EQ(scenario.name, "all_kinds");
    EXPECT_EQ(scenario.description, "all kinds");
    EXPECT_EQ(scenario.watch, std::vector<std::string>{"XMLSND5"});
    // No duration is given either, so it is the latest time in the events: the capture at 3 s,
    // past the ramp's end at 2.5.
    EXPECT_DOUBLE_EQ(scenario.duration, 3.0);
    ASSERT_EQ(scenario.events.size(), 9u);
    const std::vector<EventKind> kinds = {EventKind::set_token,     EventKind::ramp_token,  EventKind::set_token,
                                          EventKind::click_button,  EventKind::click_point, EventKind::write_variable,
                                          EventKind::panel_visible, EventKind::night,       EventKind::capture};
    for (size_t i = 0; i < kinds.size(); ++i) EXPECT_EQ(scenario.events[i].kind, kinds[i]) << i;

    // A token may be a friendly name, a hex string as here or a plain number as in events[2],
    // where 146 is 0x92.
    EXPECT_EQ(scenario.events[0].token, 0x16c);
    const ScenarioEvent& ramp = scenario.events[1];
    EXPECT_EQ(ramp.token, 0x241);
    EXPECT_DOUBLE_EQ(ramp.until, 2.5);
    // For a ramp, value holds its "from", while to and until hold where and when it ends.
    EXPECT_DOUBLE_EQ(ramp.value, 1000);
    EXPECT_DOUBLE_EQ(ramp.to, 1500);
    EXPECT_EQ(ramp.where, "/events/1");
    EXPECT_EQ(scenario.events[2].token, 0x92);
    // name is shared by several kinds: a button's tooltip, the gauge for a click at a point, the
    // variable for a write, or the capture's own name.
    EXPECT_EQ(scenario.events[3].name, "eng1_leanfind");
    EXPECT_EQ(scenario.events[4].name, "EDM700_R");
    EXPECT_EQ(scenario.events[4].point.x, 84);
    EXPECT_EQ(scenario.events[4].point.y, 370);
    EXPECT_EQ(scenario.events[5].name, "XMLSND5");
    // on carries the flag for both panel_visible and night, so it has to be read together with
    // kind.
    EXPECT_FALSE(scenario.events[6].on);
    EXPECT_TRUE(scenario.events[7].on);
    EXPECT_EQ(scenario.events[8].name, "late");
}

// A wrong number here would raise no parse error; the scenario would just drive a different token.
TEST(ScenarioParser, EveryFriendlyTokenNameReadsAsItsToken) {
    struct Case {
        const char* name;
        int32_t token;
    };
    const Case cases[] = {{"egt_rankine.1", 0x237},
                          {"egt_rankine.2", 0x241},
                          {"cht.1", 0x92},
                          {"cht.2", 0xb5},
                          {"power", 0x16c},
                          {"lights", 0x0a},
                          {"manifold_pressure.1", 0x232},
                          {"manifold_pressure.2", 0x23c}};
    for (const Case& c : cases) {
        const std::string text = std::string(R"({"events": [{"t": 0, "set": ")") + c.name + R"(", "value": 1}]})";
        EXPECT_EQ(parse_scenario(text, "x.json").events.at(0).token, c.token) << c.name;
    }
}

// Without a "name" the file's stem names the output folder, so it has to pass the same rule.
// "...json" has the stem "..", which would mean the parent folder, and ".json" is all stem because
// a leading dot starts no extension. The accented letter is two UTF-8 bytes outside the letters
// allowed, and device names are caught in lower case too.
TEST(ScenarioParser, AFileNameStandsForTheNameOnlyUnderTheNameRule) {
    struct Case {
        const char* file;
        const char* message;  // empty: the stem is taken
    };
    const Case cases[] = {
        {"dir/lean-find_2.json", ""},
        {"...json", "...json: /name: missing, and the file name \"..\" cannot name the output folder (letters, "},
        {"dir/.json", "dir/.json: /name: missing, and the file name \".json\""},
        {"my flight.json", "/name: missing, and the file name \"my flight\""},
        {"caf\xc3\xa9.json", "/name: missing"},
        {"CON.json",
         "CON.json: /name: missing, and the file name \"CON\" cannot name the output folder (a name that "
         "is not a Windows device name (CON, PRN, AUX, NUL, COM1-9, LPT1-9)); set \"name\""},
        {"lpt1.json", "/name: missing"},
    };
    for (const Case& c : cases) {
        const std::string message = error_for("{\"events\": []}", c.file);
        // An empty string is found in any message, so the accepted case needs an equality check of
        // its own.
        if (*c.message == 0)
            EXPECT_EQ(message, "no error") << c.file;
        else
            EXPECT_NE(message.find(c.message), std::string::npos) << c.file << ": " << message;
    }
    // The longest allowed name passes, and one character more is refused.
    EXPECT_EQ(error_for("{\"name\": \"" + std::string(max_name_length, 'a') + "\", \"events\": []}"), "no error");
    EXPECT_NE(error_for("{\"name\": \"" + std::string(max_name_length + 1, 'a') + "\", \"events\": []}")
                  .find("bad.json: /name: expected at most 246 characters"),
              std::string::npos);
}

// A parser that recursed once per level could overflow the stack on a million brackets; refusing
// at level 17 ends the descent long before that.
TEST(ScenarioParser, AnyDepthOfNestingIsRefusedWithoutExhaustingTheStack) {
    const std::string deep = "{\"events\": " + std::string(1000000, '[') + std::string(1000000, ']') + "}";
    EXPECT_NE(error_for(deep).find("bad.json: /events/0/0/0"), std::string::npos);
    std::string objects;
    // These objects are never closed, so the text is not valid JSON either. The depth message must
    // win, which shows that reading stops at the limit and does not go on to the end of the text.
    // The outermost object is level 1, so sixteen "a" steps lead to level 17.
    for (int i = 0; i < 200000; ++i) objects += "{\"a\": ";
    EXPECT_NE(error_for(objects).find("bad.json: /a/a/a/a/a/a/a/a/a/a/a/a/a/a/a/a: expected at most 16 levels"),
              std::string::npos);
}

// There is no "t" here, so time stays 0 and until counts seconds from now. The list is the whole
// document, so a path starts at its index: "/2", not "/events/2".
TEST(UntimedEvents, ReadAsScenarioEventsWithoutTimes) {
    const auto events = parse_untimed_events(
        R"([{"set": "power", "value": 1}, {"until": 2, "ramp": "cht.1", "from": 1, "to": 2},
            {"click": {"gauge": "EDM700_L", "x": -3, "y": 2147483647}}])",
        "POST /api/events");
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].kind, EventKind::set_token);
    EXPECT_EQ(events[1].kind, EventKind::ramp_token);
    EXPECT_DOUBLE_EQ(events[1].time, 0.0);
    EXPECT_DOUBLE_EQ(events[1].until, 2.0);
    // Coordinates may be negative or as large as 32 bits hold: the parser checks the range, not
    // whether the point lies on the gauge.
    EXPECT_EQ(events[2].point.x, -3);
    EXPECT_EQ(events[2].point.y, INT32_MAX);
    EXPECT_EQ(events[2].where, "/2");
}

// The rules are those of a scenario's events, except that "t" is an unknown field and "until" has
// to be above 0. 4294967296 is 2^32, which would become 0 if cut to 32 bits. The list itself is
// level 1 here, so level 17 lies sixteen zeros into the path. "[1," breaks off after three
// characters, hence column 4.
TEST(UntimedEvents, BadEventsAreNamedAsInAScenario) {
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"{}", "body: /: expected a list of events, got {}"},
        {"[{\"t\": 1, \"set\": \"power\", \"value\": 1}]", "body: /0/t: unknown field; expected one of set, value"},
        {"[{\"set\": \"power\", \"value\": \"1\"}]", "body: /0/value: expected a number, got \"1\""},
        {"[{\"set\": \"power\", \"value\": 1e999}]", "body: /0/value: expected a number a double can hold"},
        {"[{\"set\": \"power\", \"set\": \"lights\", \"value\": 1}]", "body: /0/set: expected each key once"},
        {"[{\"sett\": \"power\", \"value\": 1}]", "body: /0/sett: unknown field"},
        {"[{\"click\": {\"gauge\": \"EDM700_L\", \"x\": 4294967296, \"y\": 0}}]",
         "body: /0/click/x: expected a whole number"},
        {"[{\"until\": 0, \"ramp\": \"cht.1\", \"from\": 1, \"to\": 2}]",
         "body: /0/until: expected seconds after now, got 0"},
        {"[[[[[[[[[[[[[[[[[[1]]]]]]]]]]]]]]]]]]", "body: /0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0: expected at most 16 levels"},
        {"[1,", "body:1:4: not valid JSON"},
    };
    for (const Case& c : cases) {
        const std::string message = untimed_error_for(c.text);
        EXPECT_NE(message.find(c.message), std::string::npos) << c.text << "\nmessage: " << message;
    }
}

TEST(ScenarioParser, MissingFileIsNamed) {
    try {
        read_scenario_file("/nonexistent/flight.json");
        // Reached when nothing was thrown, so that a file read without complaint does not pass the
        // test.
        FAIL() << "no error";
    } catch (const ScenarioError& error) {
        EXPECT_NE(std::string(error.what()).find("/nonexistent/flight.json: cannot open"), std::string::npos);
    }
}

}  // namespace
