// SPDX-License-Identifier: MIT
#include "sound_bridge/sound_channels.h"

#include <cstddef>

namespace {

// A text built up in a constant expression. append writes no terminator: the text ends in a null
// only because chars starts zeroed and length stays below size.
template <std::size_t size>
struct Text {
    char chars[size] = {};
    int length = 0;

    constexpr Text& append(const char* text) {
        while (*text) chars[length++] = *text++;
        return *this;
    }
    constexpr Text& append(int number) {
        // Ten digits hold the largest int; number must not be negative.
        char digits[10] = {};
        int count = 0;
        // Digits come lowest first, so 200 is stored as 0, 0, 2 and read back in reverse. The test
        // at the end lets 0 give one digit.
        do {
            digits[count++] = static_cast<char>('0' + number % 10);
            number /= 10;
        } while (number > 0);
        while (count > 0) chars[length++] = digits[--count];
        return *this;
    }
};

// One size for both sides, so a field and a text of different lengths do not compile.
template <std::size_t size>
constexpr void copy(char (&to)[size], const Text<size>& from) {
    for (std::size_t i = 0; i < size; ++i) to[i] = from.chars[i];
}

// Every row follows one rule from its number, so the table is computed rather than typed out.
constexpr SoundChannel sound_channel(int number) {
    SoundChannel channel{};
    channel.number = number;
    copy(channel.var_name, Text<sizeof(channel.var_name)>{}.append("XMLSND").append(number));
    copy(channel.alias, Text<sizeof(channel.alias)>{}.append("SND").append(number));
    copy(channel.wave_path, Text<sizeof(channel.wave_path)>{}
                                .append("sound\\Kestra\\SND")
                                .append(number)
                                .append(".wav"));
    return channel;
}

constexpr std::array<SoundChannel, sound_channel_count> build_sound_channels() {
    std::array<SoundChannel, sound_channel_count> channels{};
    for (int i = 0; i < sound_channel_count; ++i) {
        channels[static_cast<size_t>(i)] = sound_channel(i + 1);
    }
    return channels;
}

constexpr bool same_text(const char* a, const char* b) {
    while (*a && *a == *b) ++a, ++b;
    return *a == *b;
}

// The live table is changed at run time and cannot be read by static_assert, so this constant twin
// is checked instead.
constexpr auto built = build_sound_channels();
static_assert(same_text(built[0].var_name, "XMLSND1") && same_text(built[0].alias, "SND1") &&
              same_text(built[0].wave_path, "sound\\Kestra\\SND1.wav"));
// The last row has the longest texts. A four-digit number would fill var_name's ten chars and
// leave no null.
static_assert(same_text(built[199].var_name, "XMLSND200") && built[199].number == 200 &&
              same_text(built[199].wave_path, "sound\\Kestra\\SND200.wav"));

}  // namespace

// A constant expression, so this is static data in the image: nothing runs at load.
std::array<SoundChannel, sound_channel_count> sound_channels = build_sound_channels();

StopAllCommand stop_all_command = {"XMLStopSND", 0, 0.0};
