// SPDX-License-Identifier: MIT
#pragma once
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "little_endian.h"

namespace kestrawing::resource_reader {

// Little-endian fields of a file's bytes, every read within them: a field that does not fit
// throws std::runtime_error with the message the reader was made with.
class LittleEndianReader {
public:
    LittleEndianReader(const std::vector<uint8_t>& bytes, const char* truncated)
        : bytes_(bytes), truncated_(truncated) {}

    uint16_t u16(size_t offset) const {
        check(offset, 2);
        return gauge_sound::le16(bytes_.data() + offset);
    }
    uint32_t u32(size_t offset) const {
        check(offset, 4);
        return gauge_sound::le32(bytes_.data() + offset);
    }
    void check(size_t offset, size_t size) const {
        if (offset > bytes_.size() || size > bytes_.size() - offset) throw std::runtime_error(truncated_);
    }

private:
    const std::vector<uint8_t>& bytes_;
    const char* truncated_;
};

}  // namespace kestrawing::resource_reader
