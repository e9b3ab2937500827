// SPDX-License-Identifier: MIT
#pragma once

namespace kestrawing::sound_bridge {

// Command values in a channel's variable, compared exactly: a value that is not a number equals
// none of them, and any other value is no command. 0 is idle.
namespace sound_command {
constexpr double idle = 0.0;
constexpr double play_once = 1.0;
constexpr double play_looped = 2.0;
constexpr double stop = 3.0;
}  // namespace sound_command

// The only command XMLStopSND knows.
namespace stop_all_command_value {
constexpr double stop_all = 1.0;
}

}  // namespace kestrawing::sound_bridge
