// SPDX-License-Identifier: MIT
#include "sound_command_names.h"

namespace kestrawing::host {

// Builds the variable names from the sound bridge's own constants, with channels numbered from 1
// up to and including the count, then the stop name.
std::string sound_channel_name(int number) { return sound_bridge::sound_channel_prefix + std::to_string(number); }

std::vector<std::string> sound_command_names() {
    std::vector<std::string> names;
    for (int n = 1; n <= sound_bridge::sound_channel_count; ++n) names.push_back(sound_channel_name(n));
    names.push_back(sound_bridge::stop_all_name);
    return names;
}

}  // namespace kestrawing::host
