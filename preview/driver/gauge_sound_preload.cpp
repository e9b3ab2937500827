// SPDX-License-Identifier: MIT
#include "gauge_sound_preload.h"

#include <stdexcept>

#include "library_file.h"

namespace kestrawing::driver {

void preload_gauge_sound(const std::filesystem::path& path) {
    const std::string option = "the GaugeSound library (--gauge-sound): ";
    try {
        host::open_library_file(path);
    } catch (const std::runtime_error& error) {
        throw std::runtime_error(option + error.what());
    }
    // Any other library would be loaded and never used: the run would go as with "none".
    if (!host::find_loaded_gauge_sound())
        throw std::runtime_error(option + path.u8string() +
                                 ": expected a library the module finds by the name GaugeSound "
                                 "(a file GaugeSound.dll, or GaugeSound.so natively), got one it does not; "
                                 "use \"none\" to run without");
}

}  // namespace kestrawing::driver
