// SPDX-License-Identifier: MIT
#include <string>

#include "engine_monitor_fixture.h"
#include "mouse_areas.h"
#include "packed_field.h"

using namespace kestrawing::host;

namespace {

using MonitorControls = EngineMonitorTest;

// Checks the mouse side of the two engine monitors: the area tables the host reads, the tooltips
// and clicks it finds through them, and the selection and lean-find state that presses change. The
// tables are compared record by record, while the other tests press controls and read the outcome
// from the marks, the annunciator and the readout. A press moves the marks at once, but the
// readout text waits for the next update, so the order of presses, updates and evaluations
// matters. Marks also need an update that has seen power 1 before they can show.
enum class Target { none, step_tooltip, lean_find_tooltip, step_click, lean_find_click };

// The target field chooses how a record's target is checked: as a null handler, as tooltip text,
// or as a handler kept for comparison after the loop.
struct ExpectedArea {
    int32_t kind;
    kestrawing::module::PixelBox box;
    int32_t cursor;
    uint32_t event_mask;
    Target target;
};

constexpr kestrawing::module::PixelBox no_box = {0, 0, 0, 0};
// Boxes are x, y, width and height, with the far edge outside: x runs from 61 to 61 + 48 - 1 = 108
// and y from 347 to 393.
constexpr kestrawing::module::PixelBox step_box = {61, 347, 48, 47};
constexpr kestrawing::module::PixelBox lean_find_box = {292, 354, 43, 38};

// Each button's box appears twice, once ahead of its tooltip record and once in its click record,
// so the two must be changed together. The order counts as well: another test calls the handlers
// by index, at 7 and 8.
const ExpectedArea expected_areas[] = {
    {1, no_box, -1, 0, Target::none},
    {1, step_box, -1, 0, Target::none},
    {4, no_box, -1, 0, Target::step_tooltip},
    {3, no_box, -1, 0, Target::none},
    {1, lean_find_box, -1, 0, Target::none},
    {4, no_box, -1, 0, Target::lean_find_tooltip},
    {3, no_box, -1, 0, Target::none},
    {2, step_box, 5, 0x20000000, Target::step_click},
    {2, lean_find_box, 5, 0x20000000, Target::lean_find_click},
    {3, no_box, -1, 0, Target::none},
    {0, no_box, -1, 0, Target::none},
};

TEST_F(MonitorControls, EachMonitorListsElevenAreasAsTheHostReadsThem) {
    // Indexed by engine, then by button: 0 for step, 1 for lean-find. Entries start null, so a
    // handler that was never filled in fails the check after the loop.
    kestrawing::module::MouseHandler handlers[2][2] = {};
    for (int e = 0; e < 2; ++e) {
        const MonitorEngine& engine = both_engines[e];
        const kestrawing::module::MouseArea* areas = gauge(engine).mouse_areas;
        // Stops the test here, because the loop below reads through this pointer.
        ASSERT_NE(areas, nullptr);
        for (size_t i = 0; i < std::size(expected_areas); ++i) {
            const kestrawing::module::MouseArea& area = areas[i];
            const ExpectedArea& expected = expected_areas[i];
            SCOPED_TRACE(testing::Message() << engine.gauge << " record " << i + 1);
            EXPECT_EQ(area.kind, expected.kind);
            EXPECT_EQ(area.box.x, expected.box.x);
            EXPECT_EQ(area.box.y, expected.box.y);
            EXPECT_EQ(area.box.width, expected.box.width);
            EXPECT_EQ(area.box.height, expected.box.height);
            EXPECT_EQ(area.cursor, expected.cursor);
            EXPECT_EQ(area.help_id, 0);
            EXPECT_EQ(area.event_mask, expected.event_mask);
            EXPECT_EQ(area.event_id, 0);
            EXPECT_EQ(value_of(area.extra), 0u);
            switch (expected.target) {
                case Target::none: EXPECT_EQ(value_of(area.target.handler), nullptr); break;
                // Made into a string so that the characters are compared and not the addresses.
                case Target::step_tooltip: EXPECT_EQ(std::string(area.target.text), engine.step_tooltip); break;
                case Target::lean_find_tooltip:
                    EXPECT_EQ(std::string(area.target.text), engine.lean_find_tooltip);
                    break;
                case Target::step_click: handlers[e][0] = area.target.handler; break;
                case Target::lean_find_click: handlers[e][1] = area.target.handler; break;
            }
        }
    }
    for (int e = 0; e < 2; ++e)
        for (kestrawing::module::MouseHandler handler : handlers[e]) EXPECT_NE(handler, nullptr);
    EXPECT_NE(handlers[0][0], handlers[0][1]);
    EXPECT_NE(handlers[0][0], handlers[1][0]) << "each engine's handlers act on its own state";
    EXPECT_NE(handlers[0][1], handlers[1][1]);
}

TEST_F(MonitorControls, TooltipsCoverExactlyTheButtons) {
    // The points sit on both sides of each edge. For the step button 61 and 108 are inside and 60
    // and 109 outside; for lean-find x 334 is inside and 335 outside.
    const struct {
        kestrawing::module::PixelPoint point;
        const char* tooltip;  // engine 1's; null for none
    } cases[] = {
        {{61, 347}, "eng1_step"},      {{108, 393}, "eng1_step"},     {{60, 360}, nullptr},
        {{109, 360}, nullptr},         {{80, 346}, nullptr},          {{80, 394}, nullptr},
        {{292, 354}, "eng1_leanfind"}, {{334, 391}, "eng1_leanfind"}, {{335, 370}, nullptr},
        {{300, 392}, nullptr},         {{200, 200}, nullptr},
    };
    for (const auto& c : cases) {
        const auto left = host.tooltip_at(gauge(engine_1), c.point);
        const auto right = host.tooltip_at(gauge(engine_2), c.point);
        SCOPED_TRACE(testing::Message() << c.point.x << "," << c.point.y);
        if (!c.tooltip) {
            EXPECT_FALSE(left.has_value());
            EXPECT_FALSE(right.has_value());
            continue;
        }
        EXPECT_EQ(left, c.tooltip);
        std::string engine_2_tooltip = c.tooltip;
        // Index 3 is the engine digit: "eng1_step" becomes "eng2_step".
        engine_2_tooltip[3] = '2';
        EXPECT_EQ(right, engine_2_tooltip);
    }
}

TEST_F(MonitorControls, ClicksAreTakenOnlyInsideTheButtons) {
    set_power(1);
    // The clicks would be taken without this, but the marks read at the end show only once an
    // update has seen the power.
    update(engine_1);
    EXPECT_TRUE(host.click(gauge(engine_1), kestrawing::module::PixelPoint{61, 347}));
    EXPECT_TRUE(host.click(gauge(engine_1), kestrawing::module::PixelPoint{108, 393}));
    EXPECT_FALSE(host.click(gauge(engine_1), kestrawing::module::PixelPoint{109, 393}));
    EXPECT_FALSE(host.click(gauge(engine_1), kestrawing::module::PixelPoint{60, 347}));
    EXPECT_FALSE(host.click(gauge(engine_1), kestrawing::module::PixelPoint{61, 347}, 0x1));  // not a left click
    // Two accepted clicks step the selection to 2. Had a refused click reached the handler as
    // well, the mark would stand further on.
    EXPECT_EQ(shown_marks(engine_1), std::vector<int>{2});
}

TEST_F(MonitorControls, HandlersReturnZeroAndCallNoHostOperation) {
    for (const MonitorEngine& engine : both_engines) {
        const kestrawing::module::MouseArea* areas = gauge(engine).mouse_areas;
        host.clear_calls();
        kestrawing::module::PixelPoint point{0, 0};
        // Records 7 and 8 hold the step and lean-find handlers. They are called directly, once
        // with a point and event flags and once with null and 0, and must return 0 either way.
        EXPECT_EQ(areas[7].target.handler(&point, 0x20000000), 0);
        EXPECT_EQ(areas[8].target.handler(nullptr, 0), 0);
        EXPECT_TRUE(host.calls().empty());
    }
}

TEST_F(MonitorControls, StepCyclesOneToSevenAndRoundAgain) {
    set_power(1);
    update(engine_1);
    // The step after 7 goes to 1, not back to the unselected state that follows loading.
    const int expected[] = {1, 2, 3, 4, 5, 6, 7, 1, 2};
    for (int position : expected) {
        press_step(engine_1);
        EXPECT_EQ(shown_marks(engine_1), std::vector<int>{position});
    }
}

TEST_F(MonitorControls, LeanFindSelectsPositionSevenAndStepsStillMove) {
    set_power(1);
    set_egt_fahrenheit(engine_1, 1400);
    update(engine_1);
    press_step(engine_1, 3);
    press_lean_find(engine_1);
    // Lean-find jumps from 3 straight to 7 without an update, and the next step wraps round to 1.
    EXPECT_EQ(shown_marks(engine_1), std::vector<int>{7});
    press_step(engine_1);
    EXPECT_EQ(shown_marks(engine_1), std::vector<int>{1});
    update(engine_1);
    const auto states = evaluate(engine_1);
    // Cylinder 1 at 1400 is 1400 * 0.99 = 1386: the chosen position decides the readout even while
    // lean-find is on.
    EXPECT_EQ(states[chain::egt_readout].text, "1386");
    EXPECT_FALSE(hidden(states[chain::lean_find_annunciator])) << "lean-find stays on";
}

TEST_F(MonitorControls, SecondLeanFindPressEndsTheModeAndKeepsThePosition) {
    set_power(1);
    set_egt_fahrenheit(engine_1, 1400);
    press_lean_find(engine_1);
    update(engine_1);
    press_lean_find(engine_1);
    EXPECT_EQ(shown_marks(engine_1), std::vector<int>{7});
    EXPECT_TRUE(hidden(evaluate(engine_1)[chain::lean_find_annunciator]));
    set_egt_fahrenheit(engine_1, 1500);
    update(engine_1);
    // With the mode off, position 7 shows the current temperature. Were lean-find still on, this
    // would read 1400, the peak held from the earlier update.
    EXPECT_EQ(readout(engine_1), "1500");
}

TEST_F(MonitorControls, PressesChangeTheReadoutOnlyAtTheNextUpdate) {
    set_power(1);
    set_egt_fahrenheit(engine_1, 1400);
    update(engine_1);
    // The second update is needed because the readout shows the peak held before the update: the
    // first gives "   0" and the second "1400".
    update(engine_1);
    EXPECT_EQ(readout(engine_1), "1400");
    press_step(engine_1);
    EXPECT_EQ(readout(engine_1), "1400");
    press_lean_find(engine_1);
    EXPECT_EQ(readout(engine_1), "1400");
    update(engine_1);
    // The lean-find press reset the peak to zero, and this update shows that value before it takes
    // 1400 as the new peak.
    EXPECT_EQ(readout(engine_1), "   0");
}

TEST_F(MonitorControls, PressesOnOneMonitorLeaveTheOtherAlone) {
    set_power(1);
    for (const MonitorEngine& engine : both_engines) set_egt_fahrenheit(engine, 1400);
    press_step(engine_1, 2);
    press_lean_find(engine_1);
    update(engine_1);
    update(engine_2);
    EXPECT_EQ(shown_marks(engine_1), std::vector<int>{7});
    EXPECT_EQ(shown_marks(engine_2), std::vector<int>{});
    // Engine 2's mode is off, so its annunciator stays hidden whatever its peak.
    EXPECT_TRUE(hidden(evaluate(engine_2)[chain::lean_find_annunciator]));

    press_step(engine_2, 5);
    update(engine_1);
    update(engine_2);
    EXPECT_EQ(shown_marks(engine_2), std::vector<int>{5});
    EXPECT_EQ(shown_marks(engine_1), std::vector<int>{7});
    // Engine 1 is still at 1400, equal to its held peak, and equal counts as reached, so the
    // second update keeps the annunciator shown.
    EXPECT_FALSE(hidden(evaluate(engine_1)[chain::lean_find_annunciator]));
}

}  // namespace
