// SPDX-License-Identifier: MIT
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "wave_reader.h"

namespace gauge_sound {

// Decoded wave files by path, within a fixed bound of sample memory. The files used longest ago
// and not playing make room for a new one; a file that does not fit even then is not kept, and
// one larger than the bound is not read.
class SoundCache {
public:
    explicit SoundCache(size_t bound_bytes) : bound_(bound_bytes) {}
    // The decoded file, or null when it cannot be read, is no wave file we play, or does not fit.
    std::shared_ptr<const PcmSound> get(const std::string& path);
    size_t bytes() const { return bytes_; }

private:
    struct Entry {
        std::string path;
        std::shared_ptr<const PcmSound> sound;
        size_t bytes = 0;
        uint64_t used = 0;
    };
    bool make_room(size_t bytes);

    size_t bound_;
    size_t bytes_ = 0;
    uint64_t clock_ = 0;
    std::vector<Entry> entries_;
};

// Reads and decodes a wave file of at most `max_file_bytes`; empty text on success, else why not.
std::string load_wave_file(const std::string& path, size_t max_file_bytes, PcmSound& sound);

}  // namespace gauge_sound
