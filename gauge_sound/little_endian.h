// SPDX-License-Identifier: MIT
#pragma once
#include <cstdint>

namespace kestrawing::gauge_sound {

// Little-endian fields, as wave and PE files store them, from bytes the caller has checked are
// there.
inline uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
inline uint32_t le32(const uint8_t* p) {
    return static_cast<uint32_t>(le16(p)) | static_cast<uint32_t>(le16(p + 2)) << 16;
}

}  // namespace kestrawing::gauge_sound
