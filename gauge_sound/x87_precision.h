// SPDX-License-Identifier: MIT
#pragma once
#include <cstdint>

namespace kestrawing::gauge_sound {

// The 32-bit library computes in the x87 unit (it runs on processors without SSE), whose
// precision is the thread's own. A scope of X87Precision<bits> computes at that precision,
// rounding to nearest, and puts the thread's control word back as it ends: float work (decoding,
// down-mixing, mixing) at 24 bits, where every x87 operation rounds as a float operation does;
// the filters' double work at 53. Where the compiler computes in SSE2 it does nothing.
enum class Precision : uint16_t { float_bits = 0x0000, double_bits = 0x0200 };

#if defined(__i386__) && !defined(__SSE2_MATH__)
#define KW_GAUGE_SOUND_X87 1
#else
#define KW_GAUGE_SOUND_X87 0
#endif

template <Precision precision>
class X87Precision {
public:
    X87Precision() {  // user-provided where it does nothing too: a scope that holds one is no unused variable
#if KW_GAUGE_SOUND_X87
        __asm__ volatile("fnstcw %0" : "=m"(thread_word_)::"memory");
        const auto word = uint16_t((thread_word_ & ~uint16_t{0x0f00}) | uint16_t(precision));
        __asm__ volatile("fldcw %0" ::"m"(word) : "memory");
#endif
    }
#if KW_GAUGE_SOUND_X87
    ~X87Precision() { __asm__ volatile("fldcw %0" ::"m"(thread_word_) : "memory"); }
#endif
    X87Precision(const X87Precision&) = delete;
    X87Precision& operator=(const X87Precision&) = delete;

private:
#if KW_GAUGE_SOUND_X87
    uint16_t thread_word_;
#endif
};

using FloatPrecision = X87Precision<Precision::float_bits>;
using DoublePrecision = X87Precision<Precision::double_bits>;

}  // namespace kestrawing::gauge_sound
