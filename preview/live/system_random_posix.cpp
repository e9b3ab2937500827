// SPDX-License-Identifier: MIT
#include "system_random.h"

#include <sys/random.h>

#include <cerrno>
#include <stdexcept>

namespace kestrawing::live {

// Fills the buffer through repeated getrandom calls, since one call may return fewer bytes than
// asked or be interrupted by a signal; a count of 0 makes no call.
void fill_from_system_random(unsigned char* bytes, size_t count) {
    size_t filled = 0;
    while (filled < count) {
        const ssize_t got = getrandom(bytes + filled, count - filled, 0);
        if (got < 0) {
            if (errno == EINTR) continue;
            throw std::runtime_error("cannot read the system's random source for the token");
        }
        filled += static_cast<size_t>(got);
    }
}

}  // namespace kestrawing::live
