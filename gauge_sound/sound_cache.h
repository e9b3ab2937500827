// SPDX-License-Identifier: MIT
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "sound_stream.h"
#include "wave_reader.h"

namespace kestrawing::gauge_sound {

// A wave file opened for a play: decoded whole, or as a stream of its own, or why neither.
struct OpenedSound {
    std::shared_ptr<const PcmSound> whole;
    std::shared_ptr<SoundStream> stream;
    std::string fault;
    FileIdentity identity;  // of the file that was opened, if it was
};

// Wave files decoded whole, by their identity (path, size and last write, so an edited file is
// read again), within a bound of sample memory that counts every decoded sound still playing, an
// edited file's old one included. Files whose samples take more than `stream_above` bytes, and
// those for which the files used longest ago and not playing cannot make room, are streamed from
// disk instead.
class SoundCache {
public:
    SoundCache(size_t bound_bytes, size_t stream_above) : bound_(bound_bytes), stream_above_(stream_above) {}
    OpenedSound open(const std::string& path, bool loop);
    size_t bytes() const { return bytes_; }

private:
    struct Entry {
        std::string path;  // empty once the file was edited: never played again
        FileIdentity identity;
        std::shared_ptr<const PcmSound> held;
        size_t bytes = 0;
        uint64_t used = 0;
    };

    size_t bound_;
    size_t stream_above_;
    size_t bytes_ = 0;
    uint64_t clock_ = 0;
    std::vector<Entry> entries_;
};

}  // namespace kestrawing::gauge_sound
