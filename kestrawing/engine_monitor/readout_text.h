// SPDX-License-Identifier: MIT
#pragma once
#include <cstddef>

namespace kestrawing::engine_monitor {

// Writes value as printf's "%<width>.0f" would, rounding halves away from zero, into a buffer
// of char_count characters plus the NUL. A text longer than char_count keeps its first
// char_count characters. Infinities and NaN read "inf", "-inf" and "nan". Allocates nothing.
void write_readout_text(char* buffer, size_t char_count, float value, int width);

// The same text for every value, the long way: exact digits of any float. write_readout_text
// takes a shorter way for values below 2^32 that must give exactly this text.
void write_readout_text_in_general(char* buffer, size_t char_count, float value, int width);

}  // namespace kestrawing::engine_monitor
