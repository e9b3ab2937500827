// SPDX-License-Identifier: MIT
#pragma once
#include <cstdint>

namespace kestrawing::module {

// The module computes in double precision, but the 32-bit file computes in the x87 unit (it runs
// on processors without SSE2), whose precision and rounding belong to the host's thread: the
// simulator's Direct3D thread runs it at 24 bits. Every entry from the host that computes in
// floating point holds a DoublePrecision for its arithmetic: 53 bits, rounded to nearest, and the
// host's control word back when it ends. Where doubles are computed in SSE2 (x64, native) it does
// nothing.
#if defined(__i386__) && !defined(__SSE2_MATH__)
#define KW_MODULE_X87 1
#else
#define KW_MODULE_X87 0
#endif

class DoublePrecision {
public:
    // Loading the control word costs more than all the arithmetic it guards, so only a host word
    // of another precision or rounding is replaced (and put back). User-provided where it does
    // nothing too: a scope that holds one is no unused variable.
    DoublePrecision() {
#if KW_MODULE_X87
        __asm__ volatile("fnstcw %0" : "=m"(host_word_)::"memory");
        replaced_ = (host_word_ & precision_and_rounding) != double_to_nearest;
        if (replaced_) {
            const uint16_t word = static_cast<uint16_t>((host_word_ & ~precision_and_rounding) | double_to_nearest);
            __asm__ volatile("fldcw %0" ::"m"(word) : "memory");
        }
#endif
    }
#if KW_MODULE_X87
    ~DoublePrecision() {
        if (replaced_) __asm__ volatile("fldcw %0" ::"m"(host_word_) : "memory");
    }
#endif
    DoublePrecision(const DoublePrecision&) = delete;
    DoublePrecision& operator=(const DoublePrecision&) = delete;

#if KW_MODULE_X87
private:
    static constexpr uint16_t precision_and_rounding = 0x0f00;  // bits 8-9 precision, 10-11 rounding
    static constexpr uint16_t double_to_nearest = 0x0200;       // 53 bits, to nearest
    uint16_t host_word_;
    bool replaced_;
#endif
};

}  // namespace kestrawing::module
