#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Friendly names for the simulator tokens the engine monitors read, ".1" and ".2" for the engine.
struct TokenName {
    const char* name;
    int32_t token;
};

inline constexpr TokenName token_names[] = {
    {"egt_rankine.1", 0x237},       {"egt_rankine.2", 0x241},
    {"cht.1", 0x92},                {"cht.2", 0xb5},
    {"manifold_pressure.1", 0x232}, {"manifold_pressure.2", 0x23c},
    {"power", 0x16c},               {"lights", 0x0a},
};

// A friendly name, or a token number written in decimal or as "0x..." hex.
std::optional<int32_t> token_from_name(std::string_view name);
std::string token_name_list();  // for error messages
