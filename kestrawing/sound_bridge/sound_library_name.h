// SPDX-License-Identifier: MIT
#pragma once

namespace kestrawing::sound_bridge {

// The sound library the bridge binds, by the bare name the platform's lookup takes
// (dynamic_library.h); the preview host and the floors find it by the same name.
constexpr const char* sound_library_name = "GaugeSound";

}  // namespace kestrawing::sound_bridge
