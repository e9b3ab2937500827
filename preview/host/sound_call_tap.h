// SPDX-License-Identifier: MIT
#pragma once
#include <filesystem>
#include <optional>

#include "module_library.h"

namespace kestrawing::host {

// Windows only. Records the module's calls into a real GaugeSound.dll, which reports nothing
// itself, in the sound call log as the stand-ins report theirs, so that the calls are seen and
// heard at once: the loaded module's import of KERNEL32's GetProcAddress is pointed at the host's
// own, which answers GaugeSound's three entries with recorders that pass each call on and then
// record it. Nothing else of the module changes. Throws std::runtime_error when the module
// imports no GetProcAddress by name.
//
// `sound_folder`, when given, is where the library takes the panel's sound files from: a wave path
// of the module's form sound\Kestra\NAME goes to the library as that folder's NAME, instead of
// from this program's folder, as the library takes relative paths. The library's paths are narrow
// text of the ANSI code page: a folder named in other characters goes by its short 8.3 name, and
// is refused (std::runtime_error) when it has none. The log keeps the module's own path.
void tap_sound_calls(ModuleLibrary& module, const std::optional<std::filesystem::path>& sound_folder);

}  // namespace kestrawing::host
