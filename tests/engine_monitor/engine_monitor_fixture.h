// SPDX-License-Identifier: MIT
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "substitute_host.h"

using namespace kestrawing::host;

// Where each element stands in a monitor's chain, counted from the root.
namespace chain {
constexpr size_t background = 0;
constexpr size_t egt_readout = 1;
constexpr size_t cht_readout = 2;
constexpr size_t selection_mark(int position) { return 2 + position; }  // 1 to 7
constexpr size_t egt_bar(int cylinder) { return 9 + cylinder; }         // 1 to 6
constexpr size_t pressure_bar = 16;
constexpr size_t cht_mark(int column) { return 16 + column; }  // 1 to 6
constexpr size_t lean_find_annunciator = 23;
constexpr size_t length = 24;
}  // namespace chain

constexpr int32_t power_token = 0x16c;
constexpr int32_t lights_token = 0x0a;

// What the host knows of one engine's monitor: its gauge, its tokens and its buttons' tooltips.
struct MonitorEngine {
    const char* gauge;
    int32_t egt;
    int32_t cht;
    int32_t pressure;
    const char* step_tooltip;
    const char* lean_find_tooltip;
};
constexpr MonitorEngine engine_1 = {"EDM700_L", 0x237, 0x92, 0x232, "eng1_step", "eng1_leanfind"};
constexpr MonitorEngine engine_2 = {"EDM700_R", 0x241, 0xb5, 0x23c, "eng2_step", "eng2_leanfind"};
constexpr MonitorEngine both_engines[] = {engine_1, engine_2};

// The two bits the host reads, written out here: taken from the module's own header, a wrong
// value there would go unseen.
constexpr uint32_t bright_bit = 0x4;
constexpr uint32_t hidden_bit = 0x40000000;

inline bool hidden(const ElementState& state) { return (state.element->image_flags & hidden_bit) != 0; }
inline bool bright(const ElementState& state) { return (state.element->image_flags & bright_bit) != 0; }

// A freshly loaded module per test: its state starts at zero, as after the simulator loads it.
class EngineMonitorTest : public ::testing::Test {
protected:
    SubstituteHost host{KESTRAWING_MODULE_PATH};

    kestrawing::module::GaugeHeader& gauge(const MonitorEngine& engine) { return host.gauge(engine.gauge); }
    void set_power(double value) { host.tokens().set(power_token, value); }
    void set_lights(double value) { host.tokens().set(lights_token, value); }
    void set_egt_rankine(const MonitorEngine& engine, double value) { host.tokens().set(engine.egt, value); }
    void set_egt_fahrenheit(const MonitorEngine& engine, double value) { set_egt_rankine(engine, value + 459.67); }
    void set_cht(const MonitorEngine& engine, double value) { host.tokens().set(engine.cht, value); }
    void set_pressure(const MonitorEngine& engine, double value) { host.tokens().set(engine.pressure, value); }
    void update(const MonitorEngine& engine) { host.send_service(gauge(engine), 6); }
    std::vector<ElementState> evaluate(const MonitorEngine& engine) { return host.evaluate_elements(gauge(engine)); }
    std::string readout(const MonitorEngine& engine) { return evaluate(engine)[chain::egt_readout].text; }
    void press_step(const MonitorEngine& engine, int times = 1) {
        for (int i = 0; i < times; ++i) ASSERT_TRUE(host.click(gauge(engine), engine.step_tooltip));
    }
    void press_lean_find(const MonitorEngine& engine) {
        ASSERT_TRUE(host.click(gauge(engine), engine.lean_find_tooltip));
    }
    // The positions whose selection mark is shown.
    std::vector<int> shown_marks(const MonitorEngine& engine) {
        const auto states = evaluate(engine);
        std::vector<int> shown;
        for (int position = 1; position <= 7; ++position)
            if (!hidden(states[chain::selection_mark(position)])) shown.push_back(position);
        return shown;
    }
};
