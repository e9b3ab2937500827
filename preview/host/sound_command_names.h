// SPDX-License-Identifier: MIT
#pragma once
#include <string>
#include <vector>

#include "sound_variable_names.h"

namespace kestrawing::host {

// The sound bridge's variables as a panel harness names them.
std::string sound_channel_name(int number);
// XMLSND1 .. XMLSND200, then XMLStopSND: the order the bridge reads its commands in.
std::vector<std::string> sound_command_names();

}  // namespace kestrawing::host
