// SPDX-License-Identifier: MIT
// The readouts' short way for values below 2^32 against the general formatter, text for text.
// The full sweeps (whole floats to 10^6, every half-value boundary, 10^8 random values) run in
// the native optimised build; sanitized, debug and wine builds take every
// KESTRAWING_READOUT_STRIDE-th case of them. The floats around 2^32, where the short way hands
// over, are checked in every build.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "readout_text.h"

namespace {

#ifndef KESTRAWING_READOUT_STRIDE
#define KESTRAWING_READOUT_STRIDE 1
#endif
constexpr uint64_t stride = KESTRAWING_READOUT_STRIDE;
constexpr uint64_t full_random_count = 100'000'000;

// The readouts' own field (8 characters, widths 4 and 3) and a field too short for the text.
struct Field {
    size_t char_count;
    int width;
};
constexpr Field fields[] = {{8, 4}, {8, 3}, {2, 4}};

// The first value whose texts differ, or none.
struct Mismatch {
    bool found = false;
    float value = 0.0f;
    Field field{};
};

bool same_text(float value, const Field& field) {
    char fast[16];
    char general[16];
    std::memset(fast, 'x', sizeof fast);
    std::memset(general, 'y', sizeof general);
    kestrawing::engine_monitor::write_readout_text(fast, field.char_count, value, field.width);
    kestrawing::engine_monitor::write_readout_text_in_general(general, field.char_count, value, field.width);
    return std::strcmp(fast, general) == 0;
}

void check(float value, const Field& field, Mismatch& mismatch) {
    if (!mismatch.found && !same_text(value, field)) mismatch = {true, value, field};
}

void check_both_signs(float value, const Field& field, Mismatch& mismatch) {
    check(value, field, mismatch);
    check(-value, field, mismatch);
}

std::string describe(const Mismatch& mismatch) {
    char fast[16];
    char general[16];
    kestrawing::engine_monitor::write_readout_text(fast, mismatch.field.char_count, mismatch.value,
                                                   mismatch.field.width);
    kestrawing::engine_monitor::write_readout_text_in_general(general, mismatch.field.char_count, mismatch.value,
                                                              mismatch.field.width);
    char text[160];
    std::snprintf(text, sizeof text, "%.9g (%zu chars, width %d): short way \"%s\", general \"%s\"",
                  static_cast<double>(mismatch.value), mismatch.field.char_count, mismatch.field.width, fast, general);
    return text;
}

// Runs check_range(begin, end, mismatch) over [0, count) in one slice per thread.
template <typename CheckRange>
Mismatch in_parallel(uint64_t count, CheckRange check_range) {
    const unsigned threads = std::max(1u, std::min(8u, std::thread::hardware_concurrency()));
    std::vector<Mismatch> found(threads);
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < threads; ++t)
        workers.emplace_back([&, t] { check_range(count * t / threads, count * (t + 1) / threads, found[t]); });
    for (std::thread& worker : workers) worker.join();
    for (const Mismatch& mismatch : found)
        if (mismatch.found) return mismatch;
    return {};
}

TEST(ReadoutFastPath, EveryWholeFloatNearItsBounds) {
    Mismatch mismatch;
    // From 0 up, and the 100'000 floats on either side of 2^32, below it the short way and from it
    // on the general one: this window takes no stride, or a strided build would never reach 2^32.
    for (const Field& field : fields) {
        for (float value = 0.0f; value <= 1'000'000.0f; value += stride) check_both_signs(value, field, mismatch);
        float value = 4294967296.0f;
        for (int i = 0; i < 100'000; ++i) value = std::nextafter(value, 0.0f);
        for (int i = 0; i <= 200'000; ++i, value = std::nextafter(value, INFINITY))
            check_both_signs(value, field, mismatch);
    }
    EXPECT_FALSE(mismatch.found) << describe(mismatch);
}

// n + 0.5 and the floats on either side of it, for every n that has a half among the floats.
TEST(ReadoutFastPath, EveryHalfValueBoundary) {
    constexpr uint64_t halves = uint64_t{1} << 23;
    const Mismatch mismatch = in_parallel(halves / stride, [](uint64_t begin, uint64_t end, Mismatch& found) {
        for (uint64_t i = begin; i < end && !found.found; ++i) {
            const float half = static_cast<float>(i * stride) + 0.5f;
            const Field& field = fields[i % std::size(fields)];
            check_both_signs(half, field, found);
            check_both_signs(std::nextafter(half, 0.0f), field, found);
            check_both_signs(std::nextafter(half, INFINITY), field, found);
        }
    });
    EXPECT_FALSE(mismatch.found) << describe(mismatch);
}

// Random doubles as a float-valued reading receives them, spread over what a gauge may see:
// ordinary readings, all magnitudes up to past 2^32, and any float bit pattern at all. Each
// distribution gives both signs.
TEST(ReadoutFastPath, RandomValues) {
    const Mismatch mismatch =
        in_parallel(full_random_count / stride, [](uint64_t begin, uint64_t end, Mismatch& found) {
            std::mt19937_64 random(begin + 1);
            std::uniform_real_distribution<double> reading(-5000.0, 5000.0);
            std::uniform_real_distribution<double> wide(-8589934592.0, 8589934592.0);
            std::uniform_real_distribution<double> exponent(-40.0, 40.0);
            for (uint64_t i = begin; i < end && !found.found; ++i) {
                double value = 0.0;
                switch (i % 4) {
                    case 0: value = reading(random); break;
                    case 1: value = wide(random); break;
                    case 2: value = std::copysign(std::exp2(exponent(random)), reading(random)); break;
                    default: {
                        const auto bits = static_cast<uint32_t>(random());
                        float pattern;
                        std::memcpy(&pattern, &bits, sizeof pattern);
                        value = pattern;
                    }
                }
                check(static_cast<float>(value), fields[i % std::size(fields)], found);
            }
        });
    EXPECT_FALSE(mismatch.found) << describe(mismatch);
}

}  // namespace
