// SPDX-License-Identifier: MIT
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "mix_kernels.h"
#include "rate_filter.h"
#include "sound_stream.h"
#include "wave_reader.h"

namespace kestrawing::gauge_sound {

constexpr size_t max_voices = 64;  // sounds at once; a play beyond them is dropped

// A sound ready to play: decoded whole or streamed from its file, with its rate's filter.
struct Playable {
    std::shared_ptr<const PcmSound> whole;
    std::shared_ptr<SoundStream> stream;
    std::shared_ptr<const RateFilter> filter;
};

// Whether a play loops: only under a nonempty alias, since nothing could stop any other loop by
// name.
inline bool plays_looped(const std::string& alias, bool loop_flag) { return loop_flag && !alias.empty(); }

// The sounds playing now, summed into 16-bit stereo. A sound under a nonempty alias replaces the
// one playing under that alias, from its own start, and may loop; sounds under the empty alias
// play once, each on its own. Other rates are converted by their filters; the sum is clipped to
// the 16-bit range. Mixing allocates nothing, reads no file and waits for nothing.
class Mixer {
public:
    // The kernels the processor reports it runs, or those a test names.
    explicit Mixer(MixKernels kernels = processor_mix_kernels()) : kernels_(kernels) {}
    // False when every voice is busy, or the sound came without its filter.
    bool play(Playable sound, const std::string& alias, bool loop_flag);
    void stop(const std::string& alias);
    void stop_all();
    // Writes the next `frames` frames of the mix, left and right interleaved.
    void mix(int16_t* stereo, size_t frames);
    bool playing() const;

private:
    static constexpr size_t block = 256;     // output frames mixed at once
    static constexpr size_t scratch = 2048;  // source frames one block of one voice needs at most

    struct Voice {
        Playable sound;
        std::string alias;
        bool loop = false;
        int64_t index = 0;   // the source frame of the next output frame ...
        uint32_t phase = 0;  // ... plus phase / up of a frame
        bool active() const { return sound.whole || sound.stream; }
    };
    void add_voice(Voice& voice, float* sum, size_t frames);
    void gather(const Voice& voice, int64_t first, size_t count);

    MixKernels kernels_;
    std::array<Voice, max_voices> voices_;
    float left_[scratch];
    float right_[scratch];
};

}  // namespace kestrawing::gauge_sound
