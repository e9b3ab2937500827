// SPDX-License-Identifier: MIT
#pragma once
#include <cstdlib>

namespace kestrawing::perf {

// The one optional count on a frame program's command line: `fallback` when none is given, and
// 0, which every caller refuses, when it is not a whole number from 1 to `most` or more follow.
inline long count_argument(int argc, char** argv, long fallback, long most) {
    if (argc > 2) return 0;
    if (argc < 2) return fallback;
    char* end = nullptr;
    const long count = std::strtol(argv[1], &end, 10);
    return end != argv[1] && *end == '\0' && count >= 1 && count <= most ? count : 0;
}

}  // namespace kestrawing::perf
