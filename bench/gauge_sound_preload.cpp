// SPDX-License-Identifier: MIT
#include "bench/gauge_sound_preload.h"

#include <stdexcept>

#include "host/library_file.h"

void preload_gauge_sound(const std::string& path) {
    try {
        open_library_file(path);
    } catch (const std::runtime_error& error) {
        // Names the option to correct, and keeps the loader's own message at the end.
        throw std::runtime_error(std::string("the GaugeSound stand-in (--gauge-sound): ") + error.what());
    }
}
