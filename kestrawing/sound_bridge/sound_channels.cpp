// SPDX-License-Identifier: MIT
#include "sound_channels.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "panel_services.h"
#include "sound_library.h"

namespace kestrawing::sound_bridge {

namespace {

// Builds the sound channel tables and the stop-all record as constant data. A Text gathers prefix,
// number and suffix in a zero-filled buffer, copy moves it into a row's array of the same size,
// and build_table does this for each channel number. The finished tables are checked at both ends,
// then copied into the writable arrays that the update cycle uses.
template <std::size_t size>
struct Text {
    char chars[size] = {};
    int length = 0;

    // The terminator is not copied: the zero-filled buffer supplies it, so the text must stay
    // shorter than size. While the constant tables are built, a write past the end stops
    // compilation.
    constexpr Text& append(const char* text) {
        while (*text) chars[length++] = *text++;
        return *this;
    }
    // Takes numbers from zero up. Digits come out lowest first, so 200 is held as 0, 0, 2 and then
    // written backwards.
    constexpr Text& append(int number) {
        char digits[10] = {};
        int count = 0;
        // Runs at least once, so zero gives the digit 0 rather than an empty text.
        do {
            digits[count++] = static_cast<char>('0' + number % 10);
            number /= 10;
        } while (number > 0);
        while (count > 0) chars[length++] = digits[--count];
        return *this;
    }
};

// Both sizes must be equal for the call to compile; the zeros after the text are copied too.
template <std::size_t size>
constexpr void copy(char (&to)[size], const Text<size>& from) {
    for (std::size_t i = 0; i < size; ++i) to[i] = from.chars[i];
}

// Every row follows one rule from its number, so the tables are computed rather than typed out.
constexpr SoundChannel sound_channel(int number) {
    SoundChannel channel{};
    copy(channel.var_name, Text<sizeof(channel.var_name)>{}.append(sound_channel_prefix).append(number));
    return channel;
}

constexpr ChannelSound channel_sound(int number) {
    ChannelSound sound{};
    copy(sound.alias, Text<sizeof(sound.alias)>{}.append("SND").append(number));
    copy(sound.wave_path, Text<sizeof(sound.wave_path)>{}.append("sound\\Kestra\\SND").append(number).append(".wav"));
    return sound;
}

constexpr StopAllCommand stop_all_record() {
    StopAllCommand command{};
    copy(command.var_name, Text<sizeof(command.var_name)>{}.append(stop_all_name));
    return command;
}

template <typename Row, Row (*row)(int)>
constexpr std::array<Row, sound_channel_count> build_table() {
    std::array<Row, sound_channel_count> rows{};
    // Channel numbers start at 1, so entry 0 is channel 1 and entry 199 is channel 200.
    for (int i = 0; i < sound_channel_count; ++i) rows[static_cast<std::size_t>(i)] = row(i + 1);
    return rows;
}

constexpr bool same_text(const char* a, const char* b) {
    while (*a && *a == *b) ++a, ++b;
    return *a == *b;
}

constexpr auto built_channels = build_table<SoundChannel, sound_channel>();
constexpr auto built_sounds = build_table<ChannelSound, channel_sound>();
// The first and last rows cover the shortest and longest numbers; XMLSND200 with its terminator
// fills all 10 characters of var_name.
static_assert(same_text(built_channels[0].var_name, "XMLSND1") && same_text(built_sounds[0].alias, "SND1") &&
              same_text(built_sounds[0].wave_path, "sound\\Kestra\\SND1.wav"));
static_assert(same_text(built_channels[199].var_name, "XMLSND200") && same_text(built_sounds[199].alias, "SND200") &&
              same_text(built_sounds[199].wave_path, "sound\\Kestra\\SND200.wav"));

}  // namespace

// Constant expressions, so these are static data in the image: nothing runs at load.
std::array<SoundChannel, sound_channel_count> sound_channels = built_channels;
std::array<ChannelSound, sound_channel_count> channel_sounds = built_sounds;

StopAllCommand stop_all_command = stop_all_record();

namespace {

// Whether the command was carried out; a value that is no command, or a command whose library
// entry is missing, is left in place.
bool carry_out(double command, const ChannelSound& sound) {
    if (command == sound_command::play_once) return play_sound(sound.wave_path, "", 0);
    if (command == sound_command::play_looped) return play_sound(sound.wave_path, sound.alias, 1);
    if (command == sound_command::stop) return stop_sound(sound.alias);
    return false;
}

}  // namespace

void run_sound_channels() {
    // Every value is read before any library call, so a command is sampled once per update.
    // Nearly every update finds all channels idle (+0.0, no bit set); gathering the values' bits
    // here spares it the command tests. Any other value, -0.0 too, goes through them.
    uint64_t value_bits = 0;
    for (SoundChannel& channel : sound_channels) {
        channel.var_id = module::panel::find_named_var(channel.var_name);
        channel.command_value = module::panel::get_named_var(channel.var_id);
        uint64_t bits;
        std::memcpy(&bits, &channel.command_value, sizeof bits);
        value_bits |= bits;
    }
    stop_all_command.var_id = module::panel::find_named_var(stop_all_command.var_name);
    stop_all_command.command_value = module::panel::get_named_var(stop_all_command.var_id);

    if (value_bits != 0)
        for (std::size_t i = 0; i < sound_channels.size(); ++i)
            if (carry_out(sound_channels[i].command_value, channel_sounds[i]))
                sound_channels[i].command_value = sound_command::idle;

    // After the channel commands, so a sound started in this update is ended by it too.
    if (stop_all_command.command_value == stop_all_command_value::stop_all && terminate_sounds())
        stop_all_command.command_value = sound_command::idle;

    for (const SoundChannel& channel : sound_channels)
        module::panel::set_named_var(channel.var_id, channel.command_value);
    module::panel::set_named_var(stop_all_command.var_id, stop_all_command.command_value);
}

}  // namespace kestrawing::sound_bridge
