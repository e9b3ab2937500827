// SPDX-License-Identifier: MIT
// Loads a library as the simulator loads a gauge module, for a test that reads what wine's
// loader says while it does.
#include <windows.h>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: module_load_probe MODULE\n");
        return 2;
    }
    HMODULE module = LoadLibraryA(argv[1]);
    if (!module) {
        std::fprintf(stderr, "cannot load %s: Windows error %lu\n", argv[1], GetLastError());
        return 1;
    }
    FreeLibrary(module);
    return 0;
}
