// SPDX-License-Identifier: MIT
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace kestrawing::scenario {

// Text for the traces, the same on every platform so that traces of the native module and of
// the real file compare byte for byte.
std::string shortest(double value);           // the shortest text that reads back as the same double
std::string trace_seconds(double value);      // fixed, three decimals
std::string hex(uint32_t value, int digits);  // hex(0xABCD, 8) is 0x0000ABCD
// "..." with quotes, control and non-ASCII bytes as \xNN; backslashes stay as they are, so
// wave paths read as written.
std::string trace_quoted(std::string_view text);

}  // namespace kestrawing::scenario
