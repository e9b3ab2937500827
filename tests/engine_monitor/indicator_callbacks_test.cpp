// SPDX-License-Identifier: MIT
#include <cmath>
#include <cstring>
#include <limits>

#include "engine_monitor_fixture.h"
#include "packed_field.h"

using namespace kestrawing::host;

namespace {

// Checks what evaluating the two engine monitors' drawing elements gives: visibility and
// brightness flags, axis values and readout texts. The usual path is to set host variables, press
// controls, run an update so that the module takes the variables in, and then evaluate the
// elements and compare. The lit flag is shared by both monitors, while selection, lean-find and
// the held peak belong to one engine. Flags stay in the elements between evaluations, so an
// earlier evaluation can still show in a later one. Axis values are compared exactly, with no
// tolerance.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

using IndicatorCallbacks = EngineMonitorTest;

// Elements fall into groups by the rule that sets their flags. The four-digit readout shows at any
// power but zero, the others only at exactly 1. Elements in the powered group are lit only while
// the lights are on too; the readouts, marks and annunciator are lit whenever they are shown.
enum class Group { four_digit_readout, switched_shown, switched_not_shown, powered };

// With lean-find on and its peak reached, position 7 selected: the annunciator, the seventh
// mark and the three-digit readout meet their conditions, marks 1 to 6 do not.
Group group_of(size_t index) {
    if (index == chain::egt_readout) return Group::four_digit_readout;
    // Mark 7 has to be caught here, and the range below has to stop short of it, because position
    // 7 is the selected one. The range test also relies on marks 1 to 7 having consecutive
    // indices.
    if (index == chain::cht_readout || index == chain::selection_mark(7) || index == chain::lean_find_annunciator)
        return Group::switched_shown;
    if (index >= chain::selection_mark(1) && index < chain::selection_mark(7)) return Group::switched_not_shown;
    return Group::powered;
}

// Whole flag words, as the host reads them: the declared 0x83 with bright (0x4) and hidden
// (0x40000000) as the first evaluation leaves them.
constexpr uint32_t shown_lit = 0x87;
// Only the powered group can end up like this: shown at power 1 with the lights off.
constexpr uint32_t shown_unlit = 0x83;
// Hidden and never lit, as on a freshly loaded module. An element that was lit before it was
// hidden reads 0x40000087 instead, so this word holds only for a first evaluation.
constexpr uint32_t not_shown = 0x40000083;

// The last three fields are the whole flag words expected for three of the groups. Marks 1 to 6
// have no field because their word is not_shown in every case.
struct VisibilityCase {
    const char* name;
    double power;
    double lights;
    uint32_t four_digit_readout;
    uint32_t switched_shown;
    uint32_t powered;
};

void PrintTo(const VisibilityCase& c, std::ostream* os) { *os << "power " << c.power << " lights " << c.lights; }

class VisibilityTest : public EngineMonitorTest, public ::testing::WithParamInterface<VisibilityCase> {};

TEST_P(VisibilityTest, VisibilityAndBrightnessFollowPowerAndLights) {
    const VisibilityCase& c = GetParam();
    set_power(c.power);
    set_lights(c.lights);
    // The presses come before the updates because a press clears the reached peak and only an
    // update can set it again. Both engines are updated before either is evaluated, since the
    // later update decides the lit flag for both.
    for (const MonitorEngine& engine : both_engines) {
        press_lean_find(engine);
        update(engine);
    }
    for (const MonitorEngine& engine : both_engines) {
        const auto states = evaluate(engine);
        // The background ignores power and lights: it stays shown and unlit even with the power
        // off, so it is checked apart and the loop starts at 1.
        EXPECT_EQ(states[chain::background].element->image_flags, 0x83u);
        for (size_t i = 1; i < chain::length; ++i) {
            uint32_t expected = not_shown;
            switch (group_of(i)) {
                case Group::four_digit_readout: expected = c.four_digit_readout; break;
                case Group::switched_shown: expected = c.switched_shown; break;
                case Group::switched_not_shown: break;
                case Group::powered: expected = c.powered; break;
            }
            EXPECT_EQ(states[i].element->image_flags, expected) << std::hex << engine.gauge << " element " << i;
        }
    }
}

// Only exactly 1 is on and only exactly 0 (either sign) is off: any other power value, negative
// ones too, leaves the four-digit readout alone shown.
INSTANTIATE_TEST_SUITE_P(
    IndicatorCallbacks, VisibilityTest,
    ::testing::Values(VisibilityCase{"PowerAndLights", 1, 1, shown_lit, shown_lit, shown_lit},
                      VisibilityCase{"PowerLightsOff", 1, 0, shown_lit, shown_lit, shown_unlit},
                      VisibilityCase{"PowerOff", 0, 1, not_shown, not_shown, not_shown},
                      VisibilityCase{"PowerHalf", 0.5, 1, shown_lit, not_shown, not_shown},
                      VisibilityCase{"PowerTwo", 2, 1, shown_lit, not_shown, not_shown},
                      VisibilityCase{"PowerNotANumber", nan, 1, shown_lit, not_shown, not_shown},
                      VisibilityCase{"PowerMinusOne", -1, 1, shown_lit, not_shown, not_shown},
                      VisibilityCase{"PowerNegativeZero", -0.0, 1, not_shown, not_shown, not_shown},
                      VisibilityCase{"PowerHugeNegative", -1e300, 1, shown_lit, not_shown, not_shown}),
    [](const auto& info) { return std::string(info.param.name); });

// Hiding a readout, mark or annunciator leaves its bright bit alone, so 0x87 becomes 0x40000087.
// Bars and CHT marks have the bit worked out anew each time and lose it when the power goes.
TEST_F(IndicatorCallbacks, ShownSwitchedElementsStayLitWhenHiddenAgain) {
    set_power(1);
    set_lights(1);
    press_lean_find(engine_1);
    update(engine_1);
    // The result is dropped, but the call is needed: it writes the bright bits whose survival is
    // checked below.
    evaluate(engine_1);
    set_power(0);
    update(engine_1);
    const auto states = evaluate(engine_1);
    for (size_t i : {chain::egt_readout, chain::cht_readout, chain::selection_mark(7), chain::lean_find_annunciator}) {
        EXPECT_TRUE(hidden(states[i])) << i;
        EXPECT_TRUE(bright(states[i])) << i;
    }
    for (size_t i : {chain::egt_bar(1), chain::pressure_bar, chain::cht_mark(6)}) {
        EXPECT_TRUE(hidden(states[i])) << i;
        EXPECT_FALSE(bright(states[i])) << i;
    }
}

TEST_F(IndicatorCallbacks, SelectionMarksShowOnlyTheSelectedPosition) {
    set_power(1);
    update(engine_1);
    // No position is selected after loading, so even with power on no mark is shown until the
    // first press.
    EXPECT_EQ(shown_marks(engine_1), std::vector<int>{}) << "before the first step press";
    for (int position = 1; position <= 7; ++position) {
        // No update follows the press: marks read the selection directly when they are evaluated.
        press_step(engine_1);
        EXPECT_EQ(shown_marks(engine_1), std::vector<int>{position});
    }
}

TEST_F(IndicatorCallbacks, AnnunciatorNeedsLeanFindAndTheReachedPeak) {
    set_power(1);
    set_egt_fahrenheit(engine_1, 1400);
    update(engine_1);
    // Evaluates without updating, so each check below sees the effect of the last press or update
    // alone.
    const auto annunciator_shown = [&] { return !hidden(evaluate(engine_1)[chain::lean_find_annunciator]); };
    EXPECT_FALSE(annunciator_shown()) << "lean-find off, peak reached";
    // Switching lean-find on also resets the held peak and clears the reached state, which is why
    // the annunciator waits for the next update.
    press_lean_find(engine_1);
    EXPECT_FALSE(annunciator_shown()) << "lean-find on, peak not yet reached";
    update(engine_1);
    EXPECT_TRUE(annunciator_shown());
    press_lean_find(engine_1);
    EXPECT_FALSE(annunciator_shown()) << "lean-find off again";
}

TEST_F(IndicatorCallbacks, CallbacksChangeNoFlagBitButBrightAndHidden) {
    // The two bits a callback may write. All others must come back as they were.
    constexpr uint32_t callback_bits = bright_bit | hidden_bit;
    press_lean_find(engine_1);
    press_step(engine_2, 3);
    // One value for each way power is judged: on, off, and neither.
    for (double power : {1.0, 0.0, 0.5}) {
        set_power(power);
        set_lights(1);
        for (const MonitorEngine& engine : both_engines) {
            update(engine);
            // All ones reveals a bit wrongly cleared and all zeros a bit wrongly set; the
            // remaining patterns mix the two.
            for (uint32_t pattern : {0xFFFFFFFFu, 0x00000000u, 0x83u, ~callback_bits, callback_bits}) {
                // The pattern is written again before each evaluation, because the one before has
                // changed bright and hidden bits.
                for (kestrawing::module::ElementHeader* element : ElementEvaluator::drawing_order(gauge(engine)))
                    element->image_flags = pattern;
                for (const ElementState& state : evaluate(engine))
                    EXPECT_EQ((state.element->image_flags ^ pattern) & ~callback_bits, 0u)
                        << engine.gauge << " power " << power << " pattern " << pattern;
            }
        }
    }
}

// Every axis that carries no value of the engine hands back its element's own variable.
TEST_F(IndicatorCallbacks, AxisCallbacksReturnTheElementsOwnAxisValue) {
    set_power(1);
    press_step(engine_1, 3);
    for (const MonitorEngine& engine : both_engines) {
        const auto order = ElementEvaluator::drawing_order(gauge(engine));
        // Values step by one from 0.25, so no two axes share a magnitude. The first slider gets x
        // 0.25 and y -1.25, and a callback that returned the wrong axis or another element's value
        // would be noticed.
        double next = 0.25;
        for (kestrawing::module::ElementHeader* element : order) {
            if (element->kind == kestrawing::module::element_kind::slider) {
                auto* slider = reinterpret_cast<kestrawing::module::SliderElement*>(element);
                slider->x_var.value = next++;
                slider->y_var.value = -next++;
            } else if (element->kind == kestrawing::module::element_kind::moving_image) {
                // Only x is set and checked for moving images, since their y carries an engine
                // value.
                reinterpret_cast<kestrawing::module::MovingImageElement*>(element)->x_var.value = next++;
            }
        }
        for (const ElementState& state : evaluate(engine)) {
            if (state.element->kind == kestrawing::module::element_kind::slider) {
                const auto* slider = reinterpret_cast<kestrawing::module::SliderElement*>(state.element);
                EXPECT_EQ(state.x, value_of(slider->x_var.value));
                EXPECT_EQ(state.y, value_of(slider->y_var.value));
            } else if (state.element->kind == kestrawing::module::element_kind::moving_image) {
                EXPECT_EQ(
                    state.x,
                    value_of(reinterpret_cast<kestrawing::module::MovingImageElement*>(state.element)->x_var.value));
            }
        }
    }
}

TEST_F(IndicatorCallbacks, BarsMarksAndPressureGiveTheirScaledValues) {
    set_power(1);
    set_egt_fahrenheit(engine_2, 1400);
    set_cht(engine_2, 400);
    // The bar is the pressure divided by 144: 8640 / 144 = 60. A negative pressure is not clamped,
    // so -144 gives -1.
    const struct {
        double pressure;
        double bar;
    } pressures[] = {{8640, 60}, {10080, 70}, {0, 0}, {-144, -1}};
    for (const auto& p : pressures) {
        set_pressure(engine_2, p.pressure);
        update(engine_2);
        const auto states = evaluate(engine_2);
        EXPECT_EQ(states[chain::pressure_bar].y, p.bar);
        // Each column has its own factor, such as 400 * 0.99 = 396 for column 1. Column 5 is 400 *
        // 1.015 in double arithmetic, just under 406; passing through a float would turn it into
        // 406.
        const double cht_marks[] = {396, 400, 400, 404, 405.99999999999994, 404};
        for (int column = 1; column <= 6; ++column)
            EXPECT_EQ(states[chain::cht_mark(column)].y, cht_marks[column - 1]) << column;
        // Cylinder 1 is 1400 * 0.99 = 1386, and the bar shows 1386 * 1.2 = 1663.2.
        EXPECT_EQ(states[chain::egt_bar(1)].y, 1663.2);
    }
}

// The text is compared whole, with its padding. What the value measures depends on the test:
// Fahrenheit, Rankine or CHT.
struct ReadoutText {
    double value;
    const char* text;
};

// The four-digit readout at position 7 shows the temperature, the three-digit one the CHT.
TEST_F(IndicatorCallbacks, ReadoutTextsRoundHalvesAwayAndTakeTheWidthTheyNeed) {
    // The width of four is a minimum: 60 is padded to "  60" and 12345 takes five characters.
    // 1450.5 must give 1451, where rounding halves to even would give 1450.
    const ReadoutText egt_texts[] = {
        {60, "  60"},     {12345, "12345"},     {-12.3, " -12"},   {1450.5, "1451"},   {-0.5, "  -1"},
        {0, "   0"},      {1449.5, "1450"},     {1450.49, "1450"}, {-1450.5, "-1451"}, {-0.3, "  -0"},
        {9999.4, "9999"}, {9999999, "9999999"}, {-0.4, "  -0"},
    };
    // A negative zero, or a value rounding to zero from below, keeps its sign as "%3.0f" does.
    // (The four-digit readout never gets -0.0 itself: no temperature less the Rankine offset is one.)
    const ReadoutText cht_texts[] = {
        {5, "  5"},     {400, "400"},           {1450.5, "1451"}, {-0.5, " -1"}, {2.5, "  3"},
        {-12.3, "-12"}, {12345678, "12345678"}, {-0.0, " -0"},    {-0.4, " -0"}, {0.0, "  0"},
    };
    set_power(1);
    // Seven steps with lean-find off select the temperature itself, so one update per value is
    // enough; a held peak would lag by an update.
    press_step(engine_1, 7);
    for (const ReadoutText& c : egt_texts) {
        set_egt_fahrenheit(engine_1, c.value);
        update(engine_1);
        EXPECT_EQ(readout(engine_1), c.text) << c.value;
    }
    for (const ReadoutText& c : cht_texts) {
        set_cht(engine_1, c.value);
        update(engine_1);
        EXPECT_EQ(evaluate(engine_1)[chain::cht_readout].text, c.text) << c.value;
    }
    // 12345678 fills all eight characters without being cut, so this also covers a text that just
    // fits.
    EXPECT_TRUE(host.text_buffers_intact());
}

// Texts longer than the readouts' eight characters are cut, never written past the buffer.
TEST_F(IndicatorCallbacks, OversizedTextsAreCutToTheBuffer) {
    // These are Rankine values, whose offset is lost at such sizes. The sign counts towards the
    // eight characters, so -1e20 keeps one digit fewer than 1e20.
    const ReadoutText egt_texts[] = {
        {1e20, "10000000"},                       // the float 100000002004087734272
        {-1e20, "-1000000"}, {3e38, "30000000"},  // the float 300000000549775575777803994281145270272
        {1e300, " inf"},                          // beyond any float
        {-1e300, "-inf"},    {inf, " inf"},      {nan, " nan"},
    };
    // 123456789 becomes the float 123456792, whose first eight characters are 12345679. Cutting
    // the double's own digits would give 12345678.
    const ReadoutText cht_texts[] = {
        {123456789, "12345679"},  // the float 123456792
        {1e30, "10000000"},      {1e300, "inf"}, {-inf, "-inf"}, {nan, "nan"},
    };
    set_power(1);
    press_step(engine_1, 7);
    for (const ReadoutText& c : egt_texts) {
        set_egt_rankine(engine_1, c.value);
        update(engine_1);
        EXPECT_EQ(readout(engine_1), c.text) << c.value;
        EXPECT_TRUE(host.text_buffers_intact()) << c.value;
    }
    for (const ReadoutText& c : cht_texts) {
        set_cht(engine_1, c.value);
        update(engine_1);
        EXPECT_EQ(evaluate(engine_1)[chain::cht_readout].text, c.text) << c.value;
        EXPECT_TRUE(host.text_buffers_intact()) << c.value;
    }
}

// The texts are produced whatever the power is. Two values are needed to show that the second text
// replaces the first while both readouts are hidden.
TEST_F(IndicatorCallbacks, HiddenReadoutsAreStillRewritten) {
    set_power(0);
    press_step(engine_1, 7);
    for (double value : {250.0, 251.0}) {
        set_egt_fahrenheit(engine_1, value);
        set_cht(engine_1, value);
        update(engine_1);
        const auto states = evaluate(engine_1);
        const std::string expected = value == 250.0 ? "250" : "251";
        EXPECT_TRUE(hidden(states[chain::egt_readout]));
        EXPECT_EQ(states[chain::egt_readout].text, " " + expected);
        EXPECT_EQ(states[chain::cht_readout].text, expected);
    }
}

}  // namespace
