// SPDX-License-Identifier: MIT
#pragma once
#include <cstring>

namespace kestrawing::program_options {

// -h or --help: the program prints its usage on standard output and exits 0, changing nothing.
inline bool is_help_option(const char* argument) {
    return std::strcmp(argument, "-h") == 0 || std::strcmp(argument, "--help") == 0;
}

inline bool help_asked(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (is_help_option(argv[i])) return true;
    return false;
}

// For a program that takes no options: the first argument that looks like one, which it refuses
// by name (exit 2), or null. A file whose name starts with - is given as ./NAME.
inline const char* unknown_option(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (argv[i][0] == '-' && argv[i][1] != '\0') return argv[i];
    return nullptr;
}

}  // namespace kestrawing::program_options
