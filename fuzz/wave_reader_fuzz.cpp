// SPDX-License-Identifier: MIT
// Arbitrary bytes as a wave file: the reader gives a sound we can play or a refusal, never reads
// outside the bytes, and the mixer plays what it accepts, looped and once, without a fault.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "mixer.h"
#include "wave_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A copy of exactly the input's size, so a read past its end is one the sanitizer sees.
    const std::vector<uint8_t> file(data, data + size);
    gauge_sound::PcmSound sound;
    if (!gauge_sound::read_wave(file.data(), file.size(), sound).empty()) {
        if (sound.channels != 0 || !sound.samples.empty()) std::abort();  // a refusal changes nothing
        return 0;
    }
    if ((sound.channels != 1 && sound.channels != 2) || sound.rate < gauge_sound::lowest_rate ||
        sound.rate > gauge_sound::highest_rate || sound.frames() == 0 || sound.samples.size() % sound.channels ||
        sound.samples.size() > size)
        std::abort();
    auto shared = std::make_shared<const gauge_sound::PcmSound>(std::move(sound));
    gauge_sound::Mixer mixer;
    mixer.play(shared, "loop", true);
    mixer.play(shared, "", false);
    std::vector<int16_t> out(2 * 1024);
    mixer.mix(out.data(), 1024);
    return 0;
}
