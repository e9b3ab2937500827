// SPDX-License-Identifier: MIT
#include "system_random.h"

#include <windows.h>

#include <bcrypt.h>

#include <stdexcept>

namespace kestrawing::live {

// Fills the buffer with one BCryptGenRandom call, whose length is a 32-bit ULONG: a larger count
// throws rather than being cut short by the cast.
void fill_from_system_random(unsigned char* bytes, size_t count) {
    if (count > 0xFFFFFFFFu ||
        BCryptGenRandom(nullptr, bytes, static_cast<ULONG>(count), BCRYPT_USE_SYSTEM_PREFERRED_RNG) != 0)
        throw std::runtime_error("cannot read the system's random source for the token");
}

}  // namespace kestrawing::live
