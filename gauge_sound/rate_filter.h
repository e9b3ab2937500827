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
// `down / up` source frames. Rates whose ratio needs more phases than a table of `most_weights`
// holds take the nearest of as many as it holds: 4096 at 80 taps, fewer in proportion to the taps
// going down, where a source's highs are as much lower a share of its rate, so a phase's error
// costs as little. No filter holds more than `most_weights` weights (1.3 MB).
struct RateFilter {
    static constexpr uint32_t most_phases = 4096;
    static constexpr uint32_t most_weights = (most_phases + 1) * 80;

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
    // What the filter takes in memory once its weights are made.
    size_t bytes() const { return sizeof(RateFilter) + (size_t{phases} + 1) * taps * sizeof(float); }
};

// A rate's filter without its weights: its ratio, phases and taps.
RateFilter rate_filter_shape(uint32_t source_rate);
std::shared_ptr<const RateFilter> make_rate_filter(uint32_t source_rate);

// The filters made so far, one per source rate, within a bound of memory: a filter no sound holds
// any more makes room for a new one, the one used longest ago first. Filters are made and freed
// only by the thread that asks for them; a sound that holds one keeps it whole.
class FilterBank {
public:
    static constexpr size_t default_bound = 32u << 20;  // 25 of the largest filters

    explicit FilterBank(size_t bound_bytes = default_bound) : bound_(bound_bytes) {}
    // Null when the filter does not fit beside those that sounds hold.
    std::shared_ptr<const RateFilter> filter_for(uint32_t source_rate);
    size_t bytes() const { return bytes_; }

private:
    struct Entry {
        std::shared_ptr<const RateFilter> held;
        size_t bytes = 0;
        uint64_t used = 0;
    };

    size_t bound_;
    size_t bytes_ = 0;
    uint64_t clock_ = 0;
    std::vector<Entry> entries_;
};

}  // namespace kestrawing::gauge_sound
