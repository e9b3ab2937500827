// SPDX-License-Identifier: MIT
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace kestrawing::gauge_sound {

constexpr uint32_t output_rate = 44100;  // the mix: 16-bit stereo at this rate

// The conversion of one source rate to the output rate: a Kaiser-windowed sinc, cut off just
// below the lower of the two Nyquist frequencies, as a polyphase table. A source frame `index`
// plus `phase / up` of a frame is the time of an output frame; each output frame steps
// `down / up` source frames. Rates whose ratio needs more than `most_phases` phases take the
// nearest of that many.
struct RateFilter {
    static constexpr uint32_t most_phases = 4096;

    uint32_t rate = 0;
    uint32_t up = 1;    // output frames ...
    uint32_t down = 1;  // ... per this many source frames
    uint32_t phases = 1;
    uint32_t taps = 1;  // source frames each output frame is made of, a multiple of 16 (or 1)
    // `phases + 1` rows of `taps` weights: row p for a time p / phases of a frame after the
    // frame at tap taps / 2 - 1; the last row is the first shifted by one frame.
    std::vector<float> weights;

    // phases / up in 32.32 fixed point: the nearest row of a phase by a multiplication alone,
    // the phase itself where there is a row for every phase.
    uint64_t row_scale = uint64_t(1) << 32;

    bool converts() const { return up != down; }
    uint32_t row_of(uint32_t phase) const { return uint32_t((phase * row_scale + (uint64_t(1) << 31)) >> 32); }
};

std::shared_ptr<const RateFilter> make_rate_filter(uint32_t source_rate);

// The filters made so far, one per source rate, so each is made once.
class FilterBank {
public:
    std::shared_ptr<const RateFilter> filter_for(uint32_t source_rate);

private:
    std::vector<std::shared_ptr<const RateFilter>> filters_;
};

}  // namespace kestrawing::gauge_sound
