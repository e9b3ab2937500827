// SPDX-License-Identifier: MIT
#include "rate_filter.h"

#include "byte_source.h"
#include "least_recently_used.h"
#include "x87_precision.h"

#include <cmath>
#include <numeric>

namespace kestrawing::gauge_sound {
namespace {

// Taps at a ratio of 1:1 or up; going down, more in proportion. With the window's beta they give
// about 68 dB of stopband and a transition band of about a tenth of the Nyquist frequency, which
// the cut-off puts where a very-high-quality resampler has it (passband 95 %): a file's highs
// come out as such a resampler makes them, at a cost the mixer can pay for 32 voices.
constexpr uint32_t upward_taps = 80;
constexpr double kaiser_beta = 6.5;
// The passband's -6 dB point, as a share of the lower Nyquist frequency.
constexpr double bandwidth = 0.955;

double bessel_i0(double x) {
    double sum = 1, term = 1;
    for (int k = 1; k < 64 && term > sum * 1e-17; ++k) {
        term *= (x / (2 * k)) * (x / (2 * k));
        sum += term;
    }
    return sum;
}

}  // namespace

RateFilter rate_filter_shape(uint32_t source_rate) {
    RateFilter shape;
    const uint32_t common = std::gcd(source_rate, output_rate);
    shape.rate = source_rate;
    shape.up = output_rate / common;
    shape.down = source_rate / common;
    if (!shape.converts()) return shape;
    const double scale = shape.down > shape.up ? double(shape.down) / shape.up : 1.0;
    shape.taps = (uint32_t(std::ceil(upward_taps * scale)) + 15) / 16 * 16;
    const uint32_t room = RateFilter::most_weights / shape.taps - 1;
    shape.phases = shape.up < room ? shape.up : room;
    shape.row_scale = (uint64_t(shape.phases) << 32) / shape.up;
    return shape;
}

std::shared_ptr<const RateFilter> make_rate_filter(uint32_t source_rate) {
    auto filter = std::make_shared<RateFilter>(rate_filter_shape(source_rate));
    if (!filter->converts()) {
        filter->weights = {1.0f, 0.0f};
        return filter;
    }
    const DoublePrecision precision;
    const double scale = filter->down > filter->up ? double(filter->down) / filter->up : 1.0;
    const double cutoff = 0.5 * bandwidth / scale;  // cycles per source frame
    const double half = filter->taps / 2.0;
    const double pi = std::acos(-1.0);
    const double window_norm = bessel_i0(kaiser_beta);
    filter->weights.resize(in_memory(uint64_t{filter->phases} + 1) * filter->taps);
    for (uint32_t row = 0; row <= filter->phases; ++row) {
        float* weights = filter->weights.data() + in_memory(uint64_t{row} * filter->taps);
        const double fraction = double(row) / filter->phases;
        double sum = 0;
        for (uint32_t tap = 0; tap < filter->taps; ++tap) {
            const double distance = double(tap) - (half - 1) - fraction;
            const double x = 2 * cutoff * distance;
            const double sinc = x == 0 ? 1 : std::sin(pi * x) / (pi * x);
            const double position = distance / half;
            const double window = position <= -1 || position >= 1
                                      ? 0
                                      : bessel_i0(kaiser_beta * std::sqrt(1 - position * position)) / window_norm;
            weights[tap] = float(sinc * window);
            sum += sinc * window;
        }
        // Each row passes a constant unchanged.
        for (uint32_t tap = 0; tap < filter->taps; ++tap) weights[tap] = float(weights[tap] / sum);
    }
    return filter;
}

std::shared_ptr<const RateFilter> FilterBank::filter_for(uint32_t source_rate) {
    ++clock_;
    for (Entry& entry : entries_)
        if (entry.held->rate == source_rate) {
            entry.used = clock_;
            return entry.held;
        }
    const size_t bytes = rate_filter_shape(source_rate).bytes();
    if (!make_room(entries_, bytes_, bytes, bound_)) return nullptr;
    entries_.push_back({make_rate_filter(source_rate), bytes, clock_});
    bytes_ += bytes;
    return entries_.back().held;
}

}  // namespace kestrawing::gauge_sound
