// SPDX-License-Identifier: MIT
#include "bench/gauge_sound_preload.h"

#include <stdexcept>

#include "host/library_file.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace {

// The question the sound bridge asks at every update: is a library called GaugeSound loaded?
bool gauge_sound_found_by_name() {
#if defined(_WIN32)
    return GetModuleHandleA("GaugeSound") != nullptr;
#else
    void* found = dlopen("GaugeSound.so", RTLD_LAZY | RTLD_NOLOAD);
    if (found) dlclose(found);  // RTLD_NOLOAD counts a reference too
    return found != nullptr;
#endif
}

}  // namespace

void preload_gauge_sound(const std::string& path) {
    const std::string option = "the GaugeSound stand-in (--gauge-sound): ";
    try {
        open_library_file(path);
    } catch (const std::runtime_error& error) {
        throw std::runtime_error(option + error.what());
    }
    // Any other library would be loaded and never used: the run would go as with "none".
    if (!gauge_sound_found_by_name())
        throw std::runtime_error(option + path + ": expected a library the module finds by the name GaugeSound "
                                 "(a file GaugeSound.dll, or GaugeSound.so natively), got one it does not; "
                                 "use \"none\" to run without");
}
