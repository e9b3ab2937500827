// SPDX-License-Identifier: MIT
#pragma once
#include <cstddef>

namespace kestrawing::live {

// Fills `bytes` from the system's random source, for secrets. Throws std::runtime_error when
// the source cannot be read.
void fill_from_system_random(unsigned char* bytes, size_t count);

}  // namespace kestrawing::live
