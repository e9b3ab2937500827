// SPDX-License-Identifier: MIT
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine_monitor_tokens.h"

namespace kestrawing::scenario {

// Friendly names for the simulator tokens the engine monitors read, ".1" and ".2" for the engine.
struct TokenName {
    const char* name;
    int32_t token;
};

inline constexpr TokenName token_names[] = {
    {"egt_rankine.1", engine_monitor::engine_monitor_tokens::engines[0].egt},
    {"egt_rankine.2", engine_monitor::engine_monitor_tokens::engines[1].egt},
    {"cht.1", engine_monitor::engine_monitor_tokens::engines[0].cht},
    {"cht.2", engine_monitor::engine_monitor_tokens::engines[1].cht},
    {"manifold_pressure.1", engine_monitor::engine_monitor_tokens::engines[0].pressure},
    {"manifold_pressure.2", engine_monitor::engine_monitor_tokens::engines[1].pressure},
    {"power", engine_monitor::engine_monitor_tokens::power},
    {"lights", engine_monitor::engine_monitor_tokens::lights},
};

// A friendly name, or a token number written in decimal or as "0x..." hex.
std::optional<int32_t> token_from_name(std::string_view name);
std::string token_name_list();  // for error messages

}  // namespace kestrawing::scenario
