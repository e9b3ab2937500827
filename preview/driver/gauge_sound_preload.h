// SPDX-License-Identifier: MIT
#pragma once
#include <filesystem>

namespace kestrawing::driver {

// Puts a GaugeSound (a stand-in, or the real library) into the process, as a panel that carries
// GaugeSound among its gauges has it loaded before the sound bridge's first update; the bridge
// then finds it by name. The library stays for the life of the program. Throws
// std::runtime_error.
void preload_gauge_sound(const std::filesystem::path& path);

}  // namespace kestrawing::driver
