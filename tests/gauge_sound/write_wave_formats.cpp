// SPDX-License-Identifier: MIT
// Writes the table of wave formats (tests/gauge_sound/wave_formats.h) into DIR as SND1.wav,
// SND2.wav, ..., and lists them on stdout, a line each: file name, the kind, and for one that
// cannot play what the reader says.
//   write_wave_formats DIR
#include <cstdio>
#include <string>

#include "wave_formats.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: write_wave_formats DIR\n");
        return 2;
    }
    const std::string folder = std::string(argv[1]) + "/";
    kestrawing::tests::write_wave_format_files(folder);
    const auto cases = kestrawing::tests::wave_format_cases();
    for (size_t i = 0; i < cases.size(); ++i)
        std::printf("SND%zu.wav\t%s\t%s\n", i + 1, cases[i].name, cases[i].refusal);
    return 0;
}
