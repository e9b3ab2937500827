// SPDX-License-Identifier: MIT
#include "sound_cache.h"

#include "least_recently_used.h"

namespace kestrawing::gauge_sound {

// Opens a wave file and answers with samples decoded whole or with a stream that takes over the
// file. An entry whose path and identity both match is shared again; otherwise the layout is read
// and the decoded size picks the way. Only a whole decode that succeeds adds an entry and its
// bytes.
OpenedSound SoundCache::open(const std::string& path, bool loop) {
    OpenedSound opened;
    std::unique_ptr<FileBytes> file = FileBytes::open(path, opened.fault);
    if (!file) return opened;
    opened.identity = file->identity();
    ++clock_;
    for (Entry& entry : entries_) {
        if (entry.path != path) continue;
        if (entry.identity == opened.identity) {
            entry.used = clock_;
            opened.whole = entry.held;
            return opened;
        }
        // Edited since: the next play reads it anew; what plays of the old one plays on, counted
        // until it ends and makes room.
        entry.path.clear();
        // Below every clock value handed out, so this entry counts as used longest ago.
        entry.used = 0;
        break;
    }
    WaveLayout layout;
    opened.fault = read_wave_layout(*file, layout);
    if (!opened.fault.empty()) return opened;
    // The size once decoded, not as stored: 441,000 stereo frames take 441,000 * 2 * 2 = 1,764,000
    // bytes.
    const uint64_t bytes = layout.frames * decoded_channels(layout) * sizeof(int16_t);
    if (bytes > stream_above_ || !make_room(entries_, bytes_, in_memory(bytes), bound_)) {
        opened.stream = std::make_shared<SoundStream>(std::move(file), layout, loop);
        return opened;
    }
    auto sound = std::make_shared<PcmSound>();
    opened.fault = decode_wave(*file, layout, *sound);
    if (!opened.fault.empty()) return opened;
    entries_.push_back({path, opened.identity, sound, in_memory(bytes), clock_});
    bytes_ += in_memory(bytes);
    opened.whole = std::move(sound);
    return opened;
}

}  // namespace kestrawing::gauge_sound
