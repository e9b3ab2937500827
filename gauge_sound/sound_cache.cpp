// SPDX-License-Identifier: MIT
#include "sound_cache.h"

#include <cstdio>

namespace gauge_sound {

std::string load_wave_file(const std::string& path, size_t max_file_bytes, PcmSound& sound) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return "cannot be opened";
    std::vector<uint8_t> data;
    std::string fault;
    if (std::fseek(file, 0, SEEK_END) != 0) fault = "cannot be read";
    const long size = fault.empty() ? std::ftell(file) : -1;
    if (fault.empty() && (size < 0 || std::fseek(file, 0, SEEK_SET) != 0)) fault = "cannot be read";
    if (fault.empty() && size_t(size) > max_file_bytes)
        fault = "holds " + std::to_string(size) + " bytes, more than the " + std::to_string(max_file_bytes) +
                " a sound may take";
    if (fault.empty()) {
        data.resize(size_t(size));
        if (std::fread(data.data(), 1, data.size(), file) != data.size()) fault = "cannot be read";
    }
    std::fclose(file);
    return fault.empty() ? read_wave(data.data(), data.size(), sound) : fault;
}

bool SoundCache::make_room(size_t bytes) {
    while (bytes_ + bytes > bound_) {
        auto oldest = entries_.end();
        for (auto entry = entries_.begin(); entry != entries_.end(); ++entry)
            if (entry->sound.use_count() == 1 && (oldest == entries_.end() || entry->used < oldest->used))
                oldest = entry;
        if (oldest == entries_.end()) return false;
        bytes_ -= oldest->bytes;
        entries_.erase(oldest);
    }
    return true;
}

std::shared_ptr<const PcmSound> SoundCache::get(const std::string& path) {
    ++clock_;
    for (Entry& entry : entries_)
        if (entry.path == path) {
            entry.used = clock_;
            return entry.sound;
        }
    // A 16-bit file's samples take as much memory as the file, an 8-bit file's twice as much:
    // no file above the bound can fit.
    PcmSound sound;
    if (!load_wave_file(path, bound_, sound).empty()) return nullptr;
    const size_t bytes = sound.samples.size() * sizeof(int16_t);
    if (bytes > bound_ || !make_room(bytes)) return nullptr;
    auto shared = std::make_shared<const PcmSound>(std::move(sound));
    entries_.push_back({path, shared, bytes, clock_});
    bytes_ += bytes;
    return shared;
}

}  // namespace gauge_sound
