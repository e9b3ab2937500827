// SPDX-License-Identifier: MIT
#include "sound_cache.h"

namespace kestrawing::gauge_sound {

// Hands out wave files either decoded whole and kept, or as streams. `open` opens the file on
// every call to compare its identity with the kept entry's, and only decodes on a miss. `bytes_`
// must equal the sum of the entries' sizes, so entries leave through `forget`.
void SoundCache::forget(std::vector<Entry>::iterator entry) {
    bytes_ -= entry->bytes;
    entries_.erase(entry);
}

// A use count of 1 means only the cache holds the sound, so one in use elsewhere is never dropped.
// On false, entries already dropped stay gone.
bool SoundCache::make_room(size_t bytes) {
    while (bytes_ + bytes > bound_) {
        auto oldest = entries_.end();
        for (auto entry = entries_.begin(); entry != entries_.end(); ++entry)
            if (entry->sound.use_count() == 1 && (oldest == entries_.end() || entry->used < oldest->used))
                oldest = entry;
        if (oldest == entries_.end()) return false;
        forget(oldest);
    }
    return true;
}

OpenedSound SoundCache::open(const std::string& path, bool loop) {
    OpenedSound opened;
    std::unique_ptr<FileBytes> file = FileBytes::open(path, opened.fault);
    if (!file) return opened;
    opened.identity = file->identity();
    ++clock_;
    for (auto entry = entries_.begin(); entry != entries_.end(); ++entry) {
        if (entry->path != path) continue;
        if (entry->identity == opened.identity) {
            entry->used = clock_;
            opened.whole = entry->sound;
            return opened;
        }
        forget(entry);  // edited since: what plays of it plays on, the next play reads it anew
        // Erasing invalidated `entry`, so the loop can't go on.
        break;
    }
    WaveLayout layout;
    opened.fault = read_wave_layout(*file, layout);
    if (!opened.fault.empty()) return opened;
    // Size once decoded: one second of 44100 Hz stereo is 176400 bytes.
    const uint64_t bytes = layout.frames * decoded_channels(layout) * sizeof(int16_t);
    if (bytes > stream_above_ || !make_room(in_memory(bytes))) {
        opened.stream = std::make_shared<SoundStream>(std::move(file), layout, loop);
        return opened;
    }
    auto sound = std::make_shared<PcmSound>();
    // A failed decode returns before anything is added to the entries or `bytes_`.
    opened.fault = decode_wave(*file, layout, *sound);
    if (!opened.fault.empty()) return opened;
    entries_.push_back({path, opened.identity, sound, in_memory(bytes), clock_});
    bytes_ += in_memory(bytes);
    opened.whole = std::move(sound);
    return opened;
}

}  // namespace kestrawing::gauge_sound
