// SPDX-License-Identifier: MIT
#include "bench/gauge_sound_preload.h"

#include <stdexcept>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

void preload_gauge_sound(const std::string& path) {
#if defined(_WIN32)
    const bool loaded = LoadLibraryA(path.c_str()) != nullptr;
#else
    const bool loaded = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL) != nullptr;
#endif
    if (!loaded) throw std::runtime_error("cannot load the GaugeSound stand-in " + path);
}
