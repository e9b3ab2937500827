// SPDX-License-Identifier: MIT
#include <cmath>
#include <cstring>
#include <limits>

#include "engine_monitor_fixture.h"
#include "services_relay.h"

#if defined(_WIN32) && !defined(_WIN64)
#include <float.h>
#endif

using namespace kestrawing::host;

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

using EngineMonitorUpdate = EngineMonitorTest;

TEST_F(EngineMonitorUpdate, RefreshesItsFiveVariablesInOrderWithItsOwnTokens) {
    for (const MonitorEngine& engine : both_engines) {
        host.clear_calls();
        update(engine);
        const int32_t expected[] = {engine.egt, power_token, engine.cht, lights_token, engine.pressure};
        ASSERT_EQ(host.calls().size(), 5u) << engine.gauge;
        for (size_t i = 0; i < 5; ++i) {
            EXPECT_EQ(host.calls()[i].operation, HostOperation::refresh_module_var);
            EXPECT_EQ(host.calls()[i].argument, expected[i]) << engine.gauge << " call " << i;
        }
    }
}

// The host may replace its table at any time: every refresh after the first goes through the
// table the first one left in ImportTable.
TEST_F(EngineMonitorUpdate, EveryRefreshReadsTheServicesTableAfresh) {
    for (const MonitorEngine& engine : both_engines) {
        ServicesRelay& first = services_relay(0, host);
        ServicesRelay& second = services_relay(1, host);
        first.hand_over = &second;
        relay_through(host, first);
        update(engine);
        EXPECT_EQ(first.calls, 1) << engine.gauge;
        EXPECT_EQ(second.calls, 4) << engine.gauge;
    }
}

TEST_F(EngineMonitorUpdate, ServicesOtherThanPreUpdateCallNothingAndChangeNothing) {
    set_power(1);
    set_lights(1);
    for (const MonitorEngine& engine : both_engines) {
        set_egt_fahrenheit(engine, 1400);
        set_cht(engine, 380);
        set_pressure(engine, 5000);
        update(engine);
        press_lean_find(engine);
    }
    const auto left_before = evaluate(engine_1);
    const auto right_before = evaluate(engine_2);
    for (const MonitorEngine& engine : both_engines) {
        set_egt_fahrenheit(engine, 1600);
        set_cht(engine, 420);
        set_pressure(engine, 7000);
    }
    set_lights(0);
    host.clear_calls();
    for (int32_t service : {0, 1, 2, 3, 4, 5, 7, 8, 10, 12, 13, 15, -1, 0x7fffffff})
        for (const MonitorEngine& engine : both_engines) host.send_service(gauge(engine), service);
    EXPECT_TRUE(host.calls().empty());

    const auto left_after = evaluate(engine_1);
    const auto right_after = evaluate(engine_2);
    for (size_t i = 0; i < chain::length; ++i) {
        EXPECT_EQ(left_after[i].text, left_before[i].text) << i;
        EXPECT_EQ(left_after[i].y, left_before[i].y) << i;
        EXPECT_EQ(right_after[i].text, right_before[i].text) << i;
        EXPECT_EQ(right_after[i].y, right_before[i].y) << i;
        EXPECT_EQ(left_after[i].element->image_flags, left_before[i].element->image_flags) << i;
    }
}

// The bars show each cylinder's value times 1.2, and the step readout shows it whole.
TEST_F(EngineMonitorUpdate, CylinderValuesFollowTheExhaustTemperature) {
    struct Case {
        double rankine;
        double cylinders[6];
        const char* readouts[6];
    };
    const Case cases[] = {
        {459.67, {0, 0, 0, 0, 0, 0}, {"   0", "   0", "   0", "   0", "   0", "   0"}},
        {1859.67, {1386, 1379, 1372, 1414, 1428, 1421}, {"1386", "1379", "1372", "1414", "1428", "1421"}},
    };
    set_power(1);
    for (const Case& c : cases) {
        set_egt_rankine(engine_1, c.rankine);
        for (int cylinder = 1; cylinder <= 6; ++cylinder) {
            press_step(engine_1);
            update(engine_1);
            const auto states = evaluate(engine_1);
            EXPECT_EQ(states[chain::egt_bar(cylinder)].y, c.cylinders[cylinder - 1] * 1.2)
                << c.rankine << " cylinder " << cylinder;
            EXPECT_EQ(states[chain::egt_readout].text, c.readouts[cylinder - 1]);
        }
        press_step(engine_1);  // back round through 7 to 1
    }
}

TEST_F(EngineMonitorUpdate, CylinderValuesAreProductsOfTheStoredFloatTemperature) {
    set_power(1);
    set_egt_rankine(engine_1, 728.3984882248025);
    update(engine_1);
    const auto states = evaluate(engine_1);
    // 268.7284851074219 is the float egt_f; the double difference would give 272.7594299316406.
    EXPECT_EQ(states[chain::egt_bar(6)].y, 272.7593994140625 * 1.2);
}

// The 32-bit module computes in the x87 unit, whose precision is the host thread's: 24 bits on the
// simulator's Direct3D thread, 53 as Windows starts a thread, 64 if a host asks. Its results are
// those of double arithmetic under each (this test computes them in SSE2).
#if defined(_WIN32) && !defined(_WIN64)
struct X87Precision {
    const char* name;
    unsigned int bits;
};

class X87PrecisionTest : public EngineMonitorTest, public ::testing::WithParamInterface<X87Precision> {
protected:
    template <typename Run>
    void at_host_precision(Run run) {
        const unsigned int saved = _controlfp(0, 0);
        _controlfp(GetParam().bits, _MCW_PC);
        run();
        _controlfp(saved, _MCW_PC);
    }
};

TEST_P(X87PrecisionTest, ResultsAreThoseOfDoubleArithmetic) {
    set_power(1);
    set_egt_rankine(engine_1, 728.3984882248025);
    set_cht(engine_1, 400);
    std::vector<ElementState> states;
    at_host_precision([&] {
        update(engine_1);
        states = evaluate(engine_1);
    });
    EXPECT_EQ(states[chain::egt_bar(6)].y, 272.7593994140625 * 1.2);
    EXPECT_EQ(states[chain::cht_mark(5)].y, 405.99999999999994);
    // 1005.4183959960938 times 0.98 is 985.31005859375 in double rounded to float, 985.3099975585938
    // rounded to 24 bits at once.
    set_egt_rankine(engine_1, 1465.0883959960938);
    at_host_precision([&] {
        update(engine_1);
        states = evaluate(engine_1);
    });
    EXPECT_EQ(states[chain::egt_bar(3)].y, 985.31005859375 * 1.2);
    // 2^23 + 1: adding the half at 24 bits would round it up to ...10.
    set_cht(engine_1, 8388609);
    at_host_precision([&] {
        update(engine_1);
        states = evaluate(engine_1);
    });
    EXPECT_EQ(states[chain::cht_readout].text, "8388609");
}

// Quotients in double's subnormal range are rounded once, at their own last bit: rounded first to
// 53 bits in an x87 register, these three land on a halfway point and round the wrong way.
TEST_P(X87PrecisionTest, PressureQuotientsAreThoseOfDoubleArithmetic) {
    set_power(1);
    for (double pressure : {1000.0, 8640.0, 1e-320, -3e-310, 0x1.0000000000005p-1015, 0x1.0000000000008p-1015,
                            -0x1.000000000000ep-1015, 1.7976931348623157e308}) {
        set_pressure(engine_1, pressure);
        std::vector<ElementState> states;
        at_host_precision([&] {
            update(engine_1);
            states = evaluate(engine_1);
        });
        EXPECT_EQ(states[chain::pressure_bar].y, pressure / 144.0) << std::hexfloat << pressure;
    }
    // And a sweep of the pressures whose quotient leaves double's normal range: exponent fields 0
    // (subnormal) to 8 (2^-1015), random fractions and signs.
    uint64_t random = 1;
    int wrong = 0;
    for (int i = 0; i < 4000; ++i) {
        random = random * 6364136223846793005u + 1442695040888963407u;
        const uint64_t pattern = (random >> 63 << 63) | (random >> 32) % 9 << 52 | (random & 0xfffffffffffffu);
        double pressure;
        std::memcpy(&pressure, &pattern, sizeof pressure);
        set_pressure(engine_1, pressure);
        double shown = 0;
        at_host_precision([&] {
            update(engine_1);
            shown = evaluate(engine_1)[chain::pressure_bar].y;
        });
        if (shown != pressure / 144.0 && ++wrong <= 3) ADD_FAILURE() << std::hexfloat << pressure;
    }
    EXPECT_EQ(wrong, 0);
}

INSTANTIATE_TEST_SUITE_P(EngineMonitorUpdate, X87PrecisionTest,
                         ::testing::Values(X87Precision{"single_24_bits", _PC_24},
                                           X87Precision{"double_53_bits", _PC_53},
                                           X87Precision{"extended_64_bits", _PC_64}),
                         [](const auto& info) { return std::string(info.param.name); });
#endif

TEST_F(EngineMonitorUpdate, DisplayIsLitOnlyWhenPowerAndLightsAreExactlyOne) {
    struct Case {
        double power;
        double lights;
        bool lit;
    };
    const Case cases[] = {
        {1, 1, true},      {1, 0, false},   {1, 0.5, false}, {1, nan, false}, {0, 1, false},
        {0.999, 1, false}, {nan, 1, false}, {2, 1, false},   {1, -1, false},  {0, 0, false},
    };
    for (const Case& c : cases) {
        set_power(c.power);
        set_lights(c.lights);
        update(engine_1);
        EXPECT_EQ(bright(evaluate(engine_1)[chain::egt_bar(1)]), c.lit)
            << "power " << c.power << " lights " << c.lights;
    }
}

TEST_F(EngineMonitorUpdate, BothMonitorsShareTheLitFlagAndTheLaterUpdateStands) {
    set_power(1);
    set_lights(1);
    update(engine_1);
    EXPECT_TRUE(bright(evaluate(engine_2)[chain::egt_bar(1)]));
    set_lights(0);
    update(engine_2);
    EXPECT_FALSE(bright(evaluate(engine_1)[chain::egt_bar(1)]));
}

TEST_F(EngineMonitorUpdate, FirstUpdateAfterLoadShowsZeroAndTheSecondShowsTheFirstTemperature) {
    set_egt_fahrenheit(engine_1, 1400);
    update(engine_1);
    EXPECT_EQ(readout(engine_1), "   0");
    set_egt_fahrenheit(engine_1, 1500);
    update(engine_1);
    EXPECT_EQ(readout(engine_1), "1400");
}

struct ReadoutSelection {
    const char* presses;  // S step, L lean-find
    const char* readout;
};

void PrintTo(const ReadoutSelection& c, std::ostream* os) {
    *os << "presses \"" << c.presses << "\" show \"" << c.readout << "\"";
}

// Each case on a freshly loaded module: 1400 before the presses, 1500 at the update after them.
class ReadoutSelectionTest : public EngineMonitorTest, public ::testing::WithParamInterface<ReadoutSelection> {};

TEST_P(ReadoutSelectionTest, ReadoutShowsTheSelectedValue) {
    set_egt_fahrenheit(engine_1, 1400);
    update(engine_1);
    for (const char* press = GetParam().presses; *press; ++press) {
        if (*press == 'S') press_step(engine_1);
        if (*press == 'L') press_lean_find(engine_1);
    }
    set_egt_fahrenheit(engine_1, 1500);
    update(engine_1);
    EXPECT_EQ(readout(engine_1), GetParam().readout);
}

// Cylinders at 1500: 1485, 1477.5, 1470, 1515, 1530, 1522.5.
INSTANTIATE_TEST_SUITE_P(EngineMonitorUpdate, ReadoutSelectionTest,
                         ::testing::Values(ReadoutSelection{"", "1400"},  // no step press yet: the held peak
                                           ReadoutSelection{"S", "1485"}, ReadoutSelection{"SS", "1478"},
                                           ReadoutSelection{"SSS", "1470"}, ReadoutSelection{"SSSS", "1515"},
                                           ReadoutSelection{"SSSSS", "1530"}, ReadoutSelection{"SSSSSS", "1523"},
                                           ReadoutSelection{"SSSSSSS", "1500"},   // seventh position: the temperature
                                           ReadoutSelection{"SSSSSSSS", "1485"},  // round again to cylinder 1
                                           ReadoutSelection{"L", "   0"},  // the reset peak, before this update's
                                           ReadoutSelection{"SSSL", "   0"},
                                           ReadoutSelection{"LS", "1485"},  // cylinders while lean-find stays on
                                           ReadoutSelection{"LSSS", "1470"},
                                           ReadoutSelection{"LL", "1500"},         // off again at position 7
                                           ReadoutSelection{"LSSSSSSS", "   0"}),  // back at 7 with lean-find on
                         [](const auto& info) {
                             const std::string presses = info.param.presses;
                             return presses.empty() ? std::string("NoPress") : presses;
                         });

// The held peak is the value of the update after a rise, not the largest seen.
TEST_F(EngineMonitorUpdate, LeanFindHoldsThePeakOneUpdateAfterEachRise) {
    struct Step {
        double egt_f;
        const char* readout;
        bool peak_reached;
    };
    const Step steps[] = {
        {1400, "   0", true},  // switching on reset the peak; this update takes 1400
        {1410, "1400", false}, {1420, "1400", true}, {1430, "1420", false}, {1425, "1420", true},
        {1415, "1425", true},  {1425, "1425", true},  // equal to the held peak still counts as reached
    };
    set_power(1);
    press_lean_find(engine_1);
    for (const Step& step : steps) {
        set_egt_fahrenheit(engine_1, step.egt_f);
        update(engine_1);
        const auto states = evaluate(engine_1);
        EXPECT_EQ(states[chain::egt_readout].text, step.readout) << step.egt_f;
        EXPECT_EQ(!hidden(states[chain::lean_find_annunciator]), step.peak_reached) << step.egt_f;
    }
}

TEST_F(EngineMonitorUpdate, EachEngineReadsItsOwnValuesAndKeepsItsOwnState) {
    set_power(1);
    set_egt_fahrenheit(engine_1, 1400);
    set_egt_fahrenheit(engine_2, 1200);
    set_cht(engine_1, 400);
    set_cht(engine_2, 300);
    set_pressure(engine_1, 8640);
    set_pressure(engine_2, 10080);
    press_step(engine_1, 2);
    press_step(engine_2, 5);
    update(engine_1);
    update(engine_2);

    const auto left = evaluate(engine_1);
    const auto right = evaluate(engine_2);
    EXPECT_EQ(left[chain::egt_readout].text, "1379");
    EXPECT_EQ(right[chain::egt_readout].text, "1224");
    EXPECT_EQ(left[chain::cht_readout].text, "400");
    EXPECT_EQ(right[chain::cht_readout].text, "300");
    EXPECT_EQ(left[chain::pressure_bar].y, 60);
    EXPECT_EQ(right[chain::pressure_bar].y, 70);
    EXPECT_EQ(left[chain::cht_mark(1)].y, 396);
    EXPECT_EQ(right[chain::cht_mark(1)].y, 297);
    EXPECT_EQ(shown_marks(engine_1), std::vector<int>{2});
    EXPECT_EQ(shown_marks(engine_2), std::vector<int>{5});

    // A later update of one engine leaves the other's face as it was.
    set_egt_fahrenheit(engine_2, 900);
    press_lean_find(engine_2);
    update(engine_2);
    EXPECT_EQ(readout(engine_1), "1379");
    EXPECT_EQ(shown_marks(engine_1), std::vector<int>{2});
}

}  // namespace
