// SPDX-License-Identifier: MIT
#pragma once
#include <cstddef>
#include <vector>

namespace kestrawing::gauge_sound {

// Room within `bound` for `wanted` more bytes among entries kept for reuse (each with `held`, a
// shared pointer, its `bytes` and when it was last `used`): the entries no one else holds go, the
// one used longest ago first, and `kept` counts down. False when those still held leave no room.
// Only the thread that hands the pointers out calls this, so an entry found held by it alone
// stays so.
template <typename Entry>
bool make_room(std::vector<Entry>& entries, size_t& kept, size_t wanted, size_t bound) {
    while (kept + wanted > bound) {
        auto oldest = entries.end();
        for (auto entry = entries.begin(); entry != entries.end(); ++entry)
            if (entry->held.use_count() == 1 && (oldest == entries.end() || entry->used < oldest->used)) oldest = entry;
        if (oldest == entries.end()) return false;
        kept -= oldest->bytes;
        entries.erase(oldest);
    }
    return true;
}

}  // namespace kestrawing::gauge_sound
