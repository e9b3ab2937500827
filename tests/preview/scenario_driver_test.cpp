// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "element_trace.h"
#include "gauge_sound_preload.h"
#include "scenario_driver.h"
#include "scenario_run.h"
#include "scratch_folder.h"
#include "sound_trace.h"

using namespace kestrawing::scenario;

using namespace kestrawing::driver;

using namespace kestrawing::output;

using namespace kestrawing::bench;
using namespace kestrawing::host;

namespace {

namespace fs = std::filesystem;

// What the driver left at every frame, read through the host while the frame is current.
struct Seen : RunObserver {
    // Keeps the host by reference, so the host must outlive this observer. The copied frames also
    // hold pointers to the module's gauges and elements, so read them while the host is alive.
    explicit Seen(SubstituteHost& host) : host(host) {}
    void on_frame(const Frame& frame) override {
        frames.push_back(frame);
        // 0x16c is the token that "power" names in a scenario and 0x237 the one for
        // "egt_rankine.1". The host gives the current value, so one is taken per frame and index i
        // belongs to frame i.
        power.push_back(host.tokens().get(0x16c));
        egt.push_back(host.tokens().get(0x237));
    }
    void on_finish(double time, const std::vector<SoundCall>& calls) override {
        finish_time = time;
        finish_calls = calls;
    }
    SubstituteHost& host;
    std::vector<Frame> frames;
    std::vector<double> power, egt;
    double finish_time = -1;
    std::vector<SoundCall> finish_calls;
};

// Frame n stands at n / 18 s, and an event takes effect on the first frame at or after its time:
// 0.5 s is frame 9, 1.01 s (18.18 frames) is frame 19, 1.5 s is frame 27.
TEST(ScenarioDriver, RunsEighteenFramesASecondAndAppliesEventsAtTheirFrame) {
    SubstituteHost host(KESTRAWING_MODULE_PATH);
    const Scenario scenario = parse_scenario(R"({"duration": 2, "events": [
        {"t": 0.5, "set": "power", "value": 1},
        {"t": 1.0, "capture": "one"},
        {"t": 1.01, "night": true},
        {"t": 1.5, "write": "XMLSND5", "value": 7}],
        "watch": ["XMLSND5"]})",
                                             "s.json");
    ScenarioDriver driver(host, scenario);
    Seen seen(host);
    driver.run(seen);
    // Two seconds make 36 steps, plus frame 0. The checks below index into the frames, so a wrong
    // count stops the test here.
    ASSERT_EQ(seen.frames.size(), 37u);
    EXPECT_EQ(seen.power[8], 0.0);
    EXPECT_EQ(seen.power[9], 1.0);
    for (const Frame& frame : seen.frames) {
        // Two truth values are compared: captures must be empty on every frame but 18, so a
        // missing capture fails and so does a repeated one.
        EXPECT_EQ(frame.captures.empty(), frame.index != 18) << frame.index;
        EXPECT_EQ(frame.night, frame.index >= 19) << frame.index;
        EXPECT_EQ(frame.gauges.size(), 3u);
        ASSERT_EQ(frame.watched.size(), 1u);
        // 7 is no sound command, so the bridge leaves it standing.
        EXPECT_EQ(frame.watched[0].value, frame.index >= 27 ? 7.0 : 0.0) << frame.index;
    }
    EXPECT_DOUBLE_EQ(seen.frames[18].time, 1.0);
    EXPECT_DOUBLE_EQ(seen.finish_time, 2.0);
}

// Frame 9 is halfway through the first ramp, 1000 + 900 / 2 = 1450, and frame 54, two seconds past
// its end, still reads 1900. Frame 45 is a quarter of the way through the power ramp. That ramp
// would give 0.5 at frame 54 and 1 at frame 72, but both must read the 0.9 that was set.
TEST(ScenarioDriver, RampsAreLinearAndHoldTheirEndUntilTheNextInstruction) {
    SubstituteHost host(KESTRAWING_MODULE_PATH);
    const Scenario scenario = parse_scenario(R"({"duration": 4, "events": [
        {"t": 0, "until": 1, "ramp": "egt_rankine.1", "from": 1000, "to": 1900},
        {"t": 2, "until": 4, "ramp": "power", "from": 0, "to": 1},
        {"t": 3, "set": "power", "value": 0.9}]})",
                                             "s.json");
    ScenarioDriver driver(host, scenario);
    Seen seen(host);
    driver.run(seen);
    EXPECT_DOUBLE_EQ(seen.egt[0], 1000);
    EXPECT_DOUBLE_EQ(seen.egt[9], 1450);
    EXPECT_DOUBLE_EQ(seen.egt[18], 1900);
    EXPECT_DOUBLE_EQ(seen.egt[54], 1900);
    EXPECT_DOUBLE_EQ(seen.power[36], 0.0);
    EXPECT_DOUBLE_EQ(seen.power[45], 0.25);
    // A set stops the ramp on its token.
    EXPECT_DOUBLE_EQ(seen.power[54], 0.9);
    EXPECT_DOUBLE_EQ(seen.power[72], 0.9);
}

// Writing 2 to XMLSND5 starts the looped sound and 3 stops it. The two writes at 1.0 s share a
// frame, and their calls come out in the order of the events.
TEST(ScenarioDriver, SoundCallsCarryTheTimeOfTheFrameThatMadeThem) {
    preload_gauge_sound(KESTRAWING_GAUGE_SOUND_PATH);
    SubstituteHost host(KESTRAWING_MODULE_PATH);
    const Scenario scenario = parse_scenario(R"({"duration": 2, "events": [
        {"t": 0.5, "write": "XMLSND5", "value": 2},
        {"t": 1.0, "write": "XMLSND5", "value": 3},
        {"t": 1.0, "write": "XMLStopSND", "value": 1}]})",
                                             "s.json");
    ScenarioDriver driver(host, scenario);
    Seen seen(host);
    driver.run(seen);
    std::ostringstream text;
    SoundTrace trace(text);
    // The trace prints calls in the order they are added. Those handed to on_finish are kept apart
    // from the frames, so they go in last to keep the times rising.
    for (const Frame& frame : seen.frames) trace.add(frame.sound_calls);
    trace.add(seen.finish_calls);
    EXPECT_EQ(text.str(),
              "# time call path alias loop\n"
              "0.500 GaugePlaySound \"sound\\Kestra\\SND5.wav\" \"SND5\" 1\n"
              "1.000 GaugeStopSound \"\" \"SND5\" 0\n"
              "1.000 TerminateSounds \"\" \"\" 0\n"
              "2.000 TerminateSounds \"\" \"\" 0\n");
}

// Both events parse, because the parser does not know which gauges and buttons the module has;
// check() is where the names are looked up.
TEST(ScenarioDriver, ButtonsAndGaugesAreCheckedAgainstTheModule) {
    SubstituteHost host(KESTRAWING_MODULE_PATH);
    struct Case {
        const char* event;
        const char* message;
    };
    const Case cases[] = {
        {R"({"t": 1, "click": "eng3_step"})",
         "s.json: /events/0/click: no gauge of the module has a button with the tooltip \"eng3_step\""},
        {R"({"t": 1, "click": {"gauge": "EDM700_X", "x": 1, "y": 1}})",
         "s.json: /events/0/click/gauge: the module has no gauge named \"EDM700_X\""},
    };
    for (const Case& c : cases) {
        const Scenario scenario = parse_scenario(std::string(R"({"events": [)") + c.event + "]}", "s.json");
        ScenarioDriver driver(host, scenario);
        try {
            driver.check();
            ADD_FAILURE() << "no error for " << c.event;
        } catch (const ScenarioError& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
    }
}

// The elements are built by hand, so no module is loaded. The trace numbers them from 1, leaves
// out the bitmap when the id is no_bitmap, and here prints x and y for the moving image but not
// for the other two.
TEST(ElementTrace, ListsEveryElementOfCapturedFramesOnly) {
    kestrawing::module::StaticImageElement face{};
    face.common.kind = kestrawing::module::element_kind::static_image;
    face.common.bitmap_id = 0x1000;
    face.common.image_flags = 0x83;
    kestrawing::module::StringElement readout{};
    readout.common.kind = kestrawing::module::element_kind::string;
    readout.common.bitmap_id = kestrawing::module::no_bitmap;
    readout.common.position = {94, 240};
    readout.common.image_flags = 0x87;
    kestrawing::module::MovingImageElement bar{};
    bar.common.kind = kestrawing::module::element_kind::moving_image;
    bar.common.bitmap_id = 0x1200;
    bar.common.position = {94, 120};
    bar.common.image_flags = 0x40000083;
    kestrawing::module::GaugeHeader gauge{};
    gauge.name = "EDM700_L";

    // Has no captures, so the trace must print nothing for it.
    Frame quiet;
    quiet.index = 1;
    Frame captured;
    captured.index = 36;
    captured.time = 2.0;
    captured.night = true;
    captured.captures = {"peak"};
    // The states point at the local elements above, which must live until the trace has been
    // written. Each state lists its element, x, y and text.
    captured.gauges = {
        {&gauge, {{&face.common, 0, 0, {}}, {&readout.common, 0, 0, "1450"}, {&bar.common, 0, 1663.2, {}}}}};
    // An empty optional prints as unregistered, which keeps it apart from a variable that holds 0.
    captured.watched = {{"XMLSND5", 0.0}, {"XMLSND6", std::nullopt}};

    Scenario scenario;
    scenario.name = "flight";
    std::ostringstream text;
    ElementTrace trace(text, scenario);
    trace.add(quiet);
    trace.add(captured);
    EXPECT_EQ(text.str(),
              "# element states, scenario flight\n"
              "frame 36 t=2.000 night on capture peak\n"
              "  gauge EDM700_L\n"
              "     1 static_image bitmap 0x1000 at 0,0 flags 0x00000083\n"
              "     2 string       at 94,240 flags 0x00000087 text \"1450\"\n"
              "     3 moving_image bitmap 0x1200 at 94,120 flags 0x40000083 x 0 y 1663.2\n"
              "  variable XMLSND5 0\n"
              "  variable XMLSND6 unregistered\n");
}

// A file that is missing or empty gives an empty string, as getline then leaves nothing in the
// line.
std::string first_line(const fs::path& file) {
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    return line;
}

// Prepares without running, so a message from here was raised before any scenario started. "no
// error" makes the callers' searches for a message fail.
std::string refusal(const std::vector<std::string>& files, const fs::path& out) {
    try {
        prepare_scenarios(files, KESTRAWING_MODULE_PATH, out);
    } catch (const ScenarioError& error) {
        return error.what();
    }
    return "no error";
}

// Prepares one scenario file and runs it into `out`; returns its output folder.
fs::path run_one(const fs::path& scenario, const fs::path& out) {
    // One file goes in, so the first prepared scenario is the one to run; at() throws if there is
    // none.
    return run_scenario(prepare_scenarios({scenario.string()}, KESTRAWING_MODULE_PATH, out).at(0),
                        KESTRAWING_MODULE_PATH, out);
}

TEST(ScenarioRun, BadScenariosAreRefusedBeforeAnyRunAndLeaveThePreviousOutput) {
    const fs::path out = kestrawing::tests::scratch_path("kestrawing_scenario_run");
    fs::remove_all(out);
    fs::create_directories(out);
    const fs::path scenario = out / "flight.json";
    std::ofstream(scenario) << R"({"events": [{"t": 0.1, "capture": "start"}]})";
    EXPECT_EQ(run_one(scenario, out), out / "flight");
    EXPECT_EQ(first_line(out / "flight" / "elements.trace"), "# element states, scenario flight");

    // A marker in the earlier output shows whether the refused batch below replaced it.
    std::ofstream(out / "flight" / "elements.trace") << "previous\n";
    const fs::path second = out / "second.json";
    std::ofstream(second) << R"({"events": [{"t": 1, "click": "eng3_step"}]})";
    // The first scenario is good, but the second names an unknown button, so the batch is refused
    // as a whole: neither may run or leave a folder behind.
    EXPECT_NE(refusal({scenario.string(), second.string()}, out).find("second.json: /events/0/click: no gauge"),
              std::string::npos);
    EXPECT_EQ(first_line(out / "flight" / "elements.trace"), "previous");
    EXPECT_FALSE(fs::exists(out / "second"));
    EXPECT_FALSE(fs::exists(out / ".flight.partial"));

    // What a run killed while staging leaves is ours, and goes at the next run of that name.
    fs::copy(out / "flight", out / ".flight.partial");
    run_one(scenario, out);
    EXPECT_EQ(first_line(out / "flight" / "elements.trace"), "# element states, scenario flight");
    EXPECT_FALSE(fs::exists(out / ".flight.partial"));
    fs::remove_all(out);
}

TEST(ScenarioRun, OnlyAnEarlierOutputHoldingNothingElseIsReplaced) {
    const fs::path out = kestrawing::tests::scratch_path("kestrawing_output_owner");
    fs::remove_all(out);
    fs::create_directories(out);
    const fs::path scenario = out / "flight.json";
    std::ofstream(scenario) << R"({"events": []})";
    run_one(scenario, out);
    // One file the bench did not write is enough to refuse the whole folder, until that file is
    // removed below.
    std::ofstream(out / "flight" / "notes.txt") << "mine\n";
    EXPECT_NE(refusal({scenario.string()}, out)
                  .find((out / "flight" / "notes.txt").string() + " was not written by the bench"),
              std::string::npos);
    fs::remove(out / "flight" / "notes.txt");
    run_one(scenario, out);  // a clean earlier output is replaced

    fs::remove_all(out / "flight");
    fs::create_directories(out / "flight");
    // An empty folder does not count as an earlier output, so it is refused and left as it was.
    EXPECT_NE(refusal({scenario.string()}, out).find("flight.json: /name: expected a name whose output folder is free"),
              std::string::npos);
    EXPECT_TRUE(fs::is_empty(out / "flight"));

    // .flight.partial is the staging name for flight. The empty flight folder is removed next, so
    // this file is what stands in the way.
    std::ofstream(out / ".flight.partial") << "not a folder\n";
    fs::remove(out / "flight");
    EXPECT_NE(refusal({scenario.string()}, out).find(".flight.partial is a file the bench did not write"),
              std::string::npos);
    EXPECT_EQ(first_line(out / ".flight.partial"), "not a folder");
    fs::remove_all(out);
}

}  // namespace
