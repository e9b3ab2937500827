// SPDX-License-Identifier: MIT
#pragma once
#include <string>
#include <vector>

namespace kestrawing::live {

// The program's arguments in UTF-8, the program's name first, and its console output taken as
// UTF-8 too. On Windows they are read from the system in UTF-16, since the narrow `argv` holds only
// the characters of the ANSI code page, and a path of any language must reach the program whole;
// elsewhere they are `argv` as given. Paths are made from them with std::filesystem::u8path.
std::vector<std::string> program_arguments(int argc, char** argv);

}  // namespace kestrawing::live
