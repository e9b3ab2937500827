// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string>

#include "bench/scenario.h"

namespace {

// Gives the parser's message for a text it refuses. A text that parses gives "no error", which
// contains none of the expected fragments, so its case fails and shows that nothing was thrown. An
// exception of another type isn't caught here and fails the whole test.
std::string error_for(const std::string& text) {
    try {
        parse_scenario(text, "bad.json");
    } catch (const ScenarioError& error) {
        return error.what();
    }
    return "no error";
}

TEST(ScenarioParser, BadInputsAreNamedByFilePathAndExpectation) {
    struct Case {
        const char* text;
        // A fragment that may stand anywhere in the message, so a case can stop before a long list
        // of choices or leave out the file name.
        const char* message;
    };
    // Text that isn't valid JSON is placed by line: the first case has two line breaks before the
    // stray field, hence "bad.json:3:". Valid JSON with wrong content is placed by a path whose
    // list positions count from 0, so the second event's repeated capture name is reported at
    // /events/1/capture. Limits are tried at their edges: "until" equal to "t" (5 and 5) is
    // refused, and a duration of 4 is refused because a ramp runs until 6.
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
         "bad.json: /events/0/t: expected seconds, 0 or more, got -1"},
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
         "bad.json: /events/0/click/x: expected a whole number of pixels, got 1.5"},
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
        {"{\"watch\": \"XMLSND1\", \"events\": []}", "bad.json: /watch: expected a list of named variables"},
        {"{\"watch\": [\"A\", 2], \"events\": []}", "bad.json: /watch/1: expected a named variable, got 2"},
    };
    for (const Case& c : cases) {
        const std::string message = error_for(c.text);
        // EXPECT rather than ASSERT, so one wrong message doesn't hide the cases after it.
        EXPECT_NE(message.find(c.message), std::string::npos)
            << "input: " << c.text << "\nmessage: " << message << "\nexpected: " << c.message;
    }
}

TEST(ScenarioParser, ReadsEveryKindOfEventInTimeOrder) {
    // The events are out of time order on purpose, with the latest one first, and neither "name"
    // nor "duration" is given, so the checks below also cover what the parser fills in.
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
        ]})", "dir/all_kinds.json");
    // Without a "name" field the scenario takes the file's name, less its folder and extension:
    // dir/all_kinds.json gives all_kinds.
    EXPECT_EQ(scenario.name, "all_kinds");
    EXPECT_EQ(scenario.description, "all kinds");
    EXPECT_EQ(scenario.watch, std::vector<std::string>{"XMLSND5"});
    // Without a "duration" field the scenario lasts until its latest time, here the capture at 3,
    // which is later than the ramp's end at 2.5.
    EXPECT_DOUBLE_EQ(scenario.duration, 3.0);
    // ASSERT, because the checks below index up to events[8] and would read past the end of a
    // shorter list.
    ASSERT_EQ(scenario.events.size(), 9u);
    // Sorted by time, with events of equal time kept in the order of the file. The set at 0 comes
    // first though it is third in the text, the ramp stays ahead of the set at 1, the five events
    // at 2 keep their order, and the capture at 3 moves from first to last.
    const std::vector<EventKind> kinds = {
        EventKind::set_token,   EventKind::ramp_token,     EventKind::set_token,
        EventKind::click_button, EventKind::click_point,   EventKind::write_variable,
        EventKind::panel_visible, EventKind::night,        EventKind::capture};
    for (size_t i = 0; i < kinds.size(); ++i) EXPECT_EQ(scenario.events[i].kind, kinds[i]) << i;

    // A token may be given as a hexadecimal string, as a plain number (events[2]) or as a friendly
    // name (the ramp).
    EXPECT_EQ(scenario.events[0].token, 0x16c);
    const ScenarioEvent& ramp = scenario.events[1];
    EXPECT_EQ(ramp.token, 0x241);
    EXPECT_DOUBLE_EQ(ramp.until, 2.5);
    // A ramp keeps its "from" in value, the field a plain set uses, and its "to" in a field of its
    // own.
    EXPECT_DOUBLE_EQ(ramp.value, 1000);
    EXPECT_DOUBLE_EQ(ramp.to, 1500);
    // The path has the same form as the one in error messages and counts the event's place from 0.
    EXPECT_EQ(ramp.where, "/events/1");
    // The text gives 146 in decimal, which is 9 * 16 + 2, or 0x92.
    EXPECT_EQ(scenario.events[2].token, 0x92);
    // A click given as a string keeps the tooltip in name. A click given as an object keeps the
    // gauge in name and the pixel in point.
    EXPECT_EQ(scenario.events[3].name, "eng1_leanfind");
    EXPECT_EQ(scenario.events[4].name, "EDM700_R");
    EXPECT_EQ(scenario.events[4].point.x, 84);
    EXPECT_EQ(scenario.events[4].point.y, 370);
    EXPECT_EQ(scenario.events[5].name, "XMLSND5");
    // Both panel_visible and night carry their true or false in on.
    EXPECT_FALSE(scenario.events[6].on);
    EXPECT_TRUE(scenario.events[7].on);
    EXPECT_EQ(scenario.events[8].name, "late");
}

TEST(ScenarioParser, EveryFriendlyTokenNameReadsAsItsToken) {
    struct Case {
        const char* name;
        int32_t token;
    };
    // Scenario files depend on these pairs: a changed number would make an existing file drive a
    // different token without any parse error.
    const Case cases[] = {{"egt_rankine.1", 0x237}, {"egt_rankine.2", 0x241}, {"cht.1", 0x92},
                          {"cht.2", 0xb5},          {"power", 0x16c},        {"lights", 0x0a},
                          {"manifold_pressure.1", 0x232}, {"manifold_pressure.2", 0x23c}};
    for (const Case& c : cases) {
        // The name is spliced between two raw strings, so "power" gives {"events": [{"t": 0,
        // "set": "power", "value": 1}]}.
        const std::string text =
            std::string(R"({"events": [{"t": 0, "set": ")") + c.name + R"(", "value": 1}]})";
        // A name the parser doesn't know throws ScenarioError here, which ends the test at that
        // name.
        EXPECT_EQ(parse_scenario(text, "x.json").events.at(0).token, c.token) << c.name;
    }
}

TEST(ScenarioParser, MissingFileIsNamed) {
    try {
        read_scenario_file("/nonexistent/flight.json");
        // Reached only if the read didn't throw. FAIL records the failure and returns from the
        // test.
        FAIL() << "no error";
    } catch (const ScenarioError& error) {
        EXPECT_NE(std::string(error.what()).find("/nonexistent/flight.json: cannot open"), std::string::npos);
    }
}

}  // namespace
