// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "bitmap_loading.h"
#include "engine_monitor_tokens.h"
#include "face_renderer.h"
#include "program_folder.h"
#include "scenario_driver.h"

using namespace kestrawing::scenario;

using namespace kestrawing::driver;

using namespace kestrawing::render;
using namespace kestrawing::host;

// Pixel probes on the real engine monitor faces: the native module driven through scenarios,
// drawn with the module's own bitmaps.
namespace {

// EDM700_L's face at each capture of a scenario.
struct Faces : RunObserver {
    // Keeps only a reference to the bitmaps. The Faces that run() returns refers to the fixture's
    // own set, which lives as long as the test.
    explicit Faces(const BitmapSet& bitmaps) : bitmaps(bitmaps) {}
    void on_frame(const Frame& frame) override {
        for (const GaugeFrame& gauge : frame.gauges) {
            if (std::string(gauge.gauge->name) != "EDM700_L") continue;
            // Drawing is limited to frames with a capture unless every frame is asked for.
            // Whenever the loop below has a capture to store, this condition was true, so by_frame
            // already holds the picture.
            if (!frame.captures.empty() || keep_every_frame)
                by_frame[frame.index] = render_face(gauge.elements, bitmaps, {frame.night});
            for (const std::string& capture : frame.captures) at[capture] = by_frame[frame.index];
        }
    }
    void on_finish(double, const std::vector<SoundCall>&) override {}
    const BitmapSet& bitmaps;
    bool keep_every_frame = false;
    std::map<std::string, Picture> at;
    std::map<int, Picture> by_frame;
};

class MonitorFaces : public ::testing::Test {
protected:
    MonitorFaces() : bitmaps(bitmaps_from_resource_script(beside_program(KESTRAWING_RESOURCE_SCRIPT))) {}

    // Plays one scenario from its JSON text on a freshly loaded module, so no gauge state carries
    // over between runs. Captured faces are found by name in at. by_frame holds the captured
    // frames alone, or all frames when every_frame is set.
    Faces run(const std::string& json, bool every_frame = false) {
        SubstituteHost host(KESTRAWING_MODULE_PATH);
        const Scenario scenario = parse_scenario(json, "probe.json");
        ScenarioDriver driver(host, scenario);
        driver.check();
        Faces faces(bitmaps);
        faces.keep_every_frame = every_frame;
        driver.run(faces);
        return faces;
    }

    BitmapSet bitmaps;
};

// Tells the lit yellow of bars, marks and annunciator from white by its low blue: (255, 255, 0)
// passes and (255, 255, 255) does not.
bool yellowish(Colour c) { return c.red > 120 && c.green > 100 && c.blue < 90; }
// The counterpart for digits needs some blue, so white passes while a pure yellow, with blue at 0,
// does not.
bool readout_ink(Colour c) { return c.red > 200 && c.green > 200 && c.blue > 80; }

// Counts the pixels of a box that pass the colour test, each true adding 1. The box is half-open:
// x + width and y + height are already outside.
int count_in(const Picture& face, kestrawing::module::PixelBox box, bool (*test)(Colour)) {
    int found = 0;
    for (int y = box.y; y < box.y + box.height; ++y)
        for (int x = box.x; x < box.x + box.width; ++x) found += test(face.at(x, y));
    return found;
}

// The topmost lit row of cylinder 1's bar (its window spans rows 120 to 225), or 226 for none.
int bar_top(const Picture& face) {
    // Column 105 runs through cylinder 1's bar, so scanning it downwards meets the top of the lit
    // part first.
    for (int y = 120; y < 226; ++y)
        if (yellowish(face.at(105, y))) return y;
    return 226;
}

constexpr kestrawing::module::PixelBox egt_readout_box = {94, 240, 120, 75};
constexpr kestrawing::module::PixelBox annunciator_box = {216, 65, 25, 10};
// The marks stand 31 pixels apart and are counted from 1: mark 1 starts at x 98, mark 3 at 160 and
// mark 7 at 284. At 16 pixels wide the boxes never overlap, so one mark's ink is not counted for
// its neighbour.
kestrawing::module::PixelBox selection_mark_box(int k) { return {98 + 31 * (k - 1), 94, 16, 16}; }

// The variable is in degrees Rankine and the cases are in Fahrenheit, 459.67 lower: 1059.67 is 600
// degrees. Each capture comes half a second after its change.
TEST_F(MonitorFaces, BarsLitHeightFollowsTheExhaustGasTemperature) {
    const Faces faces = run(R"({"events": [
        {"t": 0, "set": "power", "value": 1},
        {"t": 0, "set": "egt_rankine.1", "value": 459.67}, {"t": 0.5, "capture": "f0"},
        {"t": 1, "set": "egt_rankine.1", "value": 1059.67}, {"t": 1.5, "capture": "f600"},
        {"t": 2, "set": "egt_rankine.1", "value": 1459.67}, {"t": 2.5, "capture": "f1000"},
        {"t": 3, "set": "egt_rankine.1", "value": 1859.67}, {"t": 3.5, "capture": "f1400"},
        {"t": 4, "set": "egt_rankine.1", "value": 2259.67}, {"t": 4.5, "capture": "f1800"}]})");
    struct Case {
        const char* capture;
        double degrees;
    };
    const Case cases[] = {{"f0", 0}, {"f600", 600}, {"f1000", 1000}, {"f1400", 1400}, {"f1800", 1800}};
    // One more than bar_top() gives for an unlit bar, so the first case, with no bar at all, still
    // passes the strictly falling check.
    int previous_top = 227;
    for (const Case& c : cases) {
        // A capture name missing from the scenario makes at() throw, which fails the test instead
        // of comparing an empty picture.
        const int top = bar_top(faces.at.at(c.capture));
        EXPECT_LT(top, previous_top) << c.capture;
        previous_top = top;
        // The strip's segments begin at its row 127; a value v moves it up by v / 1900 of 130 rows.
        const double value = c.degrees * 0.99 * 1.2;
        // At 600 degrees the value is 712.8, and 712.8 / 1900 * 130 rounds to 49 rows. At 1800 it
        // is 2138.4, past the end of the scale, so the cap holds the offset at 130.
        const int offset = static_cast<int>(std::lround(std::min(1.0, value / 1900) * 130));
        // The segments begin at face row 247, so an offset under 21 leaves them below the window
        // and the bar counts as unlit. An offset of 49 puts the top at row 198.
        const int expected = offset < 21 ? 226 : 120 + 127 - offset;
        // The tolerance also covers the full bar: its computed top is row 117, but bar_top()
        // cannot report anything above row 120.
        EXPECT_NEAR(top, expected, 6) << c.capture;
    }
}

TEST_F(MonitorFaces, ReadoutHoldsDigitsWhenPoweredAndNothingWhenOff) {
    const Faces faces = run(R"({"events": [
        {"t": 0, "set": "egt_rankine.1", "value": 1859.67},
        {"t": 0, "set": "power", "value": 1}, {"t": 0.5, "capture": "on"},
        {"t": 1, "set": "power", "value": 0}, {"t": 1.5, "capture": "off"},
        {"t": 2, "set": "power", "value": 0.5}, {"t": 2.5, "capture": "half"}]})");
    // Hundreds of pixels are asked for so that a few stray bright ones cannot pass for digits.
    EXPECT_GT(count_in(faces.at.at("on"), egt_readout_box, readout_ink), 300);
    EXPECT_EQ(count_in(faces.at.at("off"), egt_readout_box, readout_ink), 0);
    // Only the four-digit readout shows at a power value that is neither 0 nor 1.
    EXPECT_GT(count_in(faces.at.at("half"), egt_readout_box, readout_ink), 300);
    // The same temperature lights the bar at full power, so 226 here comes from the power value
    // and not from a cold cylinder.
    EXPECT_EQ(bar_top(faces.at.at("half")), 226);
}

// Three steps from the state with no mark must land on mark 3. Each of the seven boxes is probed
// in both captures, so a mark left lit by an earlier step would be found.
TEST_F(MonitorFaces, OnlyTheSelectedMarkShows) {
    const Faces faces = run(R"({"events": [
        {"t": 0, "set": "power", "value": 1}, {"t": 0.2, "capture": "none"},
        {"t": 0.5, "click": "eng1_step"}, {"t": 0.6, "click": "eng1_step"},
        {"t": 0.7, "click": "eng1_step"}, {"t": 1, "capture": "third"}]})");
    for (int k = 1; k <= 7; ++k) {
        EXPECT_EQ(count_in(faces.at.at("none"), selection_mark_box(k), yellowish), 0) << k;
        const int lit = count_in(faces.at.at("third"), selection_mark_box(k), yellowish);
        if (k == 3)
            EXPECT_GT(lit, 20);
        else
            EXPECT_EQ(lit, 0) << k;
    }
}

TEST_F(MonitorFaces, AnnunciatorLightsFromThePeakOn) {
    // LeanFind at 1 s; the temperature rises until 3 s and falls after.
    Faces faces = run(R"({"duration": 5, "events": [
        {"t": 0, "set": "power", "value": 1},
        {"t": 0, "set": "egt_rankine.1", "value": 1800},
        {"t": 1, "click": "eng1_leanfind"},
        {"t": 1.5, "until": 3, "ramp": "egt_rankine.1", "from": 1800, "to": 1890},
        {"t": 3, "until": 5, "ramp": "egt_rankine.1", "from": 1890, "to": 1850}]})",
                      true);
    // by_frame.at() throws for a frame that was not kept, so this needs the run with every_frame
    // set.
    auto lit = [&](int frame) { return count_in(faces.by_frame.at(frame), annunciator_box, yellowish) > 20; };
    // The scenario runs at 18 frames a second: frame 18 is 1 s, the moment of the click, so these
    // frames all come before it.
    for (int frame = 0; frame < 18; ++frame) EXPECT_FALSE(lit(frame)) << frame;
    int rising_lit = 0, rising_dark = 0;
    // Frames 28 to 53 lie inside the ramp from 1.5 s (frame 27) to 3 s (frame 54). The counts
    // leave the phase of the blinking open and ask only for a fair number of both states.
    for (int frame = 28; frame < 54; ++frame) (lit(frame) ? rising_lit : rising_dark) += 1;
    EXPECT_GT(rising_lit, 5);  // every second update while the peak keeps moving
    EXPECT_GT(rising_dark, 5);
    // From just after the turn at frame 54 to the end at frame 90 the temperature only falls, so
    // the light must no longer blink.
    for (int frame = 55; frame <= 90; ++frame) EXPECT_TRUE(lit(frame)) << frame;
}

TEST_F(MonitorFaces, NightDimsTheBarsButNotTheReadouts) {
    const Faces faces = run(R"({"events": [
        {"t": 0, "set": "power", "value": 1},
        {"t": 0, "set": "lights", "value": 0},
        {"t": 0, "set": "egt_rankine.1", "value": 1859.67}, {"t": 0.5, "capture": "day"},
        {"t": 1, "night": true}, {"t": 1.5, "capture": "night"},
        {"t": 2, "set": "lights", "value": 1}, {"t": 2.5, "capture": "night_lit"}]})");
    // Compares the brightest green in a box, not the lit area, so the result shows dimming even
    // where the shape stays the same.
    auto brightest_green = [](const Picture& face, kestrawing::module::PixelBox box) {
        int best = 0;
        for (int y = box.y; y < box.y + box.height; ++y)
            for (int x = box.x; x < box.x + box.width; ++x) best = std::max<int>(best, face.at(x, y).green);
        return best;
    };
    // The full window of cylinder 1's bar, rows 120 to 225, around the column that bar_top()
    // scans.
    const kestrawing::module::PixelBox bar = {94, 120, 24, 106};
    const int day_bar = brightest_green(faces.at.at("day"), bar);
    // Makes sure a bar is really lit by day. With a dark one the night comparison below would pass
    // without showing anything.
    EXPECT_GT(day_bar, 150);
    // The extra 1 allows for rounding when the dimmed colour is turned back into a whole number.
    EXPECT_LE(brightest_green(faces.at.at("night"), bar), day_bar * night_brightness + 1);
    // With the lights on the bars are self-lit again.
    EXPECT_EQ(brightest_green(faces.at.at("night_lit"), bar), day_bar);
    EXPECT_EQ(brightest_green(faces.at.at("night"), egt_readout_box),
              brightest_green(faces.at.at("day"), egt_readout_box));
}

// The host clips a string element's text to its box, and the picture ends at the face's edge:
// the longest readouts the callbacks write ink nothing outside either.
TEST_F(MonitorFaces, LongReadoutsInkOnlyInsideTheirBoxesAndTheFace) {
    SubstituteHost host(KESTRAWING_MODULE_PATH);
    kestrawing::module::GaugeHeader& gauge = host.gauge("EDM700_L");
    host.tokens().set(kestrawing::engine_monitor::engine_monitor_tokens::power, 1);
    host.send_service(gauge, kestrawing::module::gauge_service::pre_initialize);
    host.send_service(gauge, kestrawing::module::gauge_service::pre_update);
    const std::vector<ElementState> elements = host.evaluate_elements(gauge);
    // Indexes into the element list, because drawn() works on a copy of that list and has to find
    // the same elements in it.
    std::vector<size_t> readouts;
    for (size_t i = 0; i < elements.size(); ++i)
        if (elements[i].element->kind == kestrawing::module::element_kind::string) readouts.push_back(i);
    ASSERT_EQ(readouts.size(), 2u);
    // Draws the face with one readout's text replaced and the other string elements emptied, so
    // whatever differs from the blank face is that readout's ink.
    auto drawn = [&](size_t which, const std::string& readout) {
        std::vector<ElementState> states = elements;
        for (const size_t index : readouts) states[index].text = index == which ? readout : "";
        return render_face(states, bitmaps, {});
    };
    // The list's size matches no index, so both readouts are empty here: this is the background
    // the others are compared with.
    const Picture face = drawn(elements.size(), "");
    ASSERT_EQ(face.width, 400);
    for (const size_t which : readouts) {
        // The cast relies on the kind check that filled readouts; for an element of another kind
        // box_size would be read from unrelated memory.
        const auto& element = reinterpret_cast<const kestrawing::module::StringElement&>(*elements[which].element);
        const kestrawing::module::PixelBox box = {element.common.position.x, element.common.position.y,
                                                  element.box_size.x, element.box_size.y};
        for (const char* readout : {"888888", "-8888888", "88888888"}) {
            const Picture picture = drawn(which, readout);
            ASSERT_EQ(picture.width, face.width);
            int inside = 0, outside = 0;
            for (int y = 0; y < face.height; ++y) {
                for (int x = 0; x < face.width; ++x) {
                    // Pixels equal to the blank face are not ink. The background around and under
                    // the text therefore never counts as outside the box.
                    if (picture.at(x, y) == face.at(x, y)) continue;
                    const bool in_box = x >= box.x && x < box.x + box.width && y >= box.y && y < box.y + box.height;
                    (in_box ? inside : outside) += 1;
                }
            }
            // Without this, a readout that drew nothing at all would satisfy the check for ink
            // outside the box.
            EXPECT_GT(inside, 300) << readout << " at x " << box.x;
            EXPECT_EQ(outside, 0) << readout << " at x " << box.x;
        }
    }
}

}  // namespace
