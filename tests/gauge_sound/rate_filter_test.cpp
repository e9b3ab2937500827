// SPDX-License-Identifier: MIT
// The GaugeSound library's rate filters, each within its size, and the bank that makes and keeps
// them within its bound.
#include <gtest/gtest.h>

#include <memory>

#include "rate_filter.h"
#include "wave_reader.h"

using namespace kestrawing::gauge_sound;

// No filter holds more than its bound; the usual rates keep a table with a row for every phase.
TEST(RateFilter, HoldsAtMostItsBoundOfWeightsAndAnExactTableForTheUsualRates) {
    for (uint32_t rate : {8000u, 11025u, 16000u, 22050u, 32000u, 44100u, 48000u, 88200u, 96000u, 192000u}) {
        const auto filter = make_rate_filter(rate);
        EXPECT_EQ(filter->phases, filter->converts() ? filter->up : 1u) << rate;
        EXPECT_EQ(filter->weights.size(), size_t(filter->phases + 1) * filter->taps) << rate;
    }
    for (uint32_t rate : {12345u, 44099u, 44101u, 96001u, 191999u, highest_rate - 1, lowest_rate + 1}) {
        const auto filter = make_rate_filter(rate);
        EXPECT_LE(filter->weights.size(), RateFilter::most_weights) << rate;
        EXPECT_EQ(filter->bytes(), rate_filter_shape(rate).bytes()) << rate;
    }
}

// The bank keeps its filters within its bound whatever the number of rates: one no sound holds
// makes room, the one used longest ago first; one a sound holds is never freed; when those held
// leave no room, no filter is made.
TEST(FilterBank, KeepsWithinItsBoundAndNeverFreesAFilterASoundHolds) {
    const uint32_t a = 44099, b = 96001, c = 191999, d = 12345;
    const size_t largest = rate_filter_shape(a).bytes();
    FilterBank bank(2 * largest + largest / 2);
    const auto held = bank.filter_for(a);
    std::weak_ptr<const RateFilter> let_go = bank.filter_for(b);
    ASSERT_TRUE(held && !let_go.expired());
    EXPECT_EQ(bank.filter_for(a), held) << "made once";
    const auto third = bank.filter_for(c);
    ASSERT_TRUE(third);
    EXPECT_TRUE(let_go.expired()) << "the filter no sound held made room";
    EXPECT_EQ(held->weights.size(), size_t(held->phases + 1) * held->taps) << "the one held is whole";
    EXPECT_FALSE(bank.filter_for(d)) << "the two held leave no room";
    EXPECT_LE(bank.bytes(), 2 * largest + largest / 2);
    FilterBank many;
    for (uint32_t rate = lowest_rate; rate <= highest_rate; rate += 9173) {
        ASSERT_TRUE(many.filter_for(rate)) << rate;
        ASSERT_LE(many.bytes(), FilterBank::default_bound) << rate;
    }
}
