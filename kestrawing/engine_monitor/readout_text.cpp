// SPDX-License-Identifier: MIT
#include "readout_text.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace kestrawing::engine_monitor {

namespace {

// Every float below 2^128 fits; its decimal text has at most 39 digits.
constexpr int whole_number_limbs = 4;
constexpr int max_whole_number_digits = 39;

struct Digits {
    char text[max_whole_number_digits];
    int count = 0;
};

// The exact decimal digits of a whole, finite, non-negative value below 2^128.
Digits whole_number_digits(double whole) {
    uint32_t limbs[whole_number_limbs] = {};
    int exponent = 0;
    const double fraction = std::frexp(whole, &exponent);
    auto mantissa = static_cast<uint64_t>(std::ldexp(fraction, 53));
    int shift = exponent - 53;
    if (shift < 0) {
        mantissa >>= -shift;  // exact: the value is whole
        shift = 0;
    }
    for (int bit = 0; bit < 64; ++bit)
        if (mantissa >> bit & 1u) limbs[(bit + shift) / 32] |= 1u << ((bit + shift) % 32);

    char reversed[max_whole_number_digits];
    int count = 0;
    bool nonzero = true;
    while (nonzero || count == 0) {
        uint64_t remainder = 0;
        nonzero = false;
        for (int i = whole_number_limbs - 1; i >= 0; --i) {
            const uint64_t current = remainder << 32 | limbs[i];
            limbs[i] = static_cast<uint32_t>(current / 10);
            remainder = current % 10;
            nonzero = nonzero || limbs[i] != 0;
        }
        reversed[count++] = static_cast<char>('0' + remainder);
    }
    Digits digits;
    for (int i = 0; i < count; ++i) digits.text[i] = reversed[count - 1 - i];
    digits.count = count;
    return digits;
}

// Appends characters while there is room, so no text can pass the buffer's end.
class BoundedText {
public:
    BoundedText(char* buffer, size_t char_count) : buffer_(buffer), capacity_(char_count) {}
    void append(char c) {
        if (length_ < capacity_) buffer_[length_++] = c;
    }
    void append(const char* text, int count) {
        for (int i = 0; i < count; ++i) append(text[i]);
    }
    void finish() { buffer_[length_] = '\0'; }

private:
    char* buffer_;
    size_t capacity_;
    size_t length_ = 0;
};

void write_padded(BoundedText& out, bool negative, const char* body, int body_length, int width) {
    const int length = body_length + (negative ? 1 : 0);
    for (int pad = width - length; pad > 0; --pad) out.append(' ');
    if (negative) out.append('-');
    out.append(body, body_length);
}

// Every float below this rounds into 32 bits, the readouts' every value in practice.
constexpr float small_magnitude_limit = 4294967296.0f;

// The whole number nearest a float from 0 to below 2^32, halves away from zero, as std::round
// gives it. From the float's bits alone: the callback computes nothing in floating point, so its
// text cannot depend on the x87 precision of the host's thread.
uint32_t rounded_whole(float magnitude) {
    uint32_t bits;
    std::memcpy(&bits, &magnitude, sizeof bits);
    const int exponent = static_cast<int>(bits >> 23) - 127;      // the value is 1.fraction times 2^exponent
    if (exponent < -1) return 0;                                  // below one half, subnormals and zero too
    const uint32_t significand = (bits & 0x7fffffu) | 0x800000u;  // 24 bits: with the half, 25
    const int shift = 23 - exponent;  // from the significand's units to whole ones: -8 to 24
    if (shift <= 0) return significand << -shift;
    return (significand + (1u << (shift - 1))) >> shift;
}

}  // namespace

void write_readout_text(char* buffer, size_t char_count, float value, int width) {
    const float magnitude = std::fabs(value);
    if (!(magnitude < small_magnitude_limit)) {  // NaN too
        write_readout_text_in_general(buffer, char_count, value, width);
        return;
    }
    auto whole = rounded_whole(magnitude);
    constexpr int max_digits = 10;
    char digits[max_digits];
    int first = max_digits;
    do {
        digits[--first] = static_cast<char>('0' + whole % 10);
        whole /= 10;
    } while (whole != 0);
    BoundedText out(buffer, char_count);
    write_padded(out, std::signbit(value), digits + first, max_digits - first, width);
    out.finish();
}

void write_readout_text_in_general(char* buffer, size_t char_count, float value, int width) {
    BoundedText out(buffer, char_count);
    const double widened = value;
    if (std::isnan(widened)) {
        write_padded(out, false, "nan", 3, width);
    } else {
        // printf's sign follows the sign bit, so -0.3 reads "-0" as it does there.
        const bool negative = std::signbit(widened);
        const double magnitude = std::round(std::fabs(widened));
        if (std::isinf(magnitude)) {
            write_padded(out, negative, "inf", 3, width);
        } else {
            const Digits digits = whole_number_digits(magnitude);
            write_padded(out, negative, digits.text, digits.count, width);
        }
    }
    out.finish();
}

}  // namespace kestrawing::engine_monitor
