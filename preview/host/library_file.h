// SPDX-License-Identifier: MIT
#pragma once
#include <filesystem>

namespace kestrawing::host {

// A dynamic library loaded from exactly the file named: a bare file name means the current
// folder, never the system's library search path.
void* open_library_file(const std::filesystem::path& path);  // throws std::runtime_error: the file and the reason
void* library_symbol(void* library, const char* name);
void close_library_file(void* library);

// The GaugeSound this process holds, asked of the platform as the sound bridge asks it (by the
// name GaugeSound, adding no reference), or null.
void* find_loaded_gauge_sound();

}  // namespace kestrawing::host
