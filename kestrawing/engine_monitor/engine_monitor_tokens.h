// SPDX-License-Identifier: MIT
#pragma once
#include <cstdint>

namespace kestrawing::engine_monitor {

// The simulator tokens behind the engine monitors' module variables, as the simulator numbers
// them: the monitors read them and a panel harness sets their values.
namespace engine_monitor_tokens {

constexpr int32_t power = 0x16c;
constexpr int32_t lights = 0x0a;

struct Engine {
    int32_t egt;
    int32_t cht;
    int32_t pressure;
};
constexpr Engine engines[2] = {{0x237, 0x92, 0x232}, {0x241, 0xb5, 0x23c}};

}  // namespace engine_monitor_tokens

}  // namespace kestrawing::engine_monitor
