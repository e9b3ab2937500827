// SPDX-License-Identifier: MIT
#include "program_folder.h"

#include <stdexcept>

#if defined(_WIN32)
#include <windows.h>
#endif

namespace kestrawing::host {

namespace {

// Locates the running executable and derives paths from its folder, so results do not depend on
// the current directory.
std::filesystem::path program_file() {
#if defined(_WIN32)
    char name[MAX_PATH * 4] = {};
    const DWORD length = GetModuleFileNameA(nullptr, name, sizeof name);
    if (length == 0 || length == sizeof name) throw std::runtime_error("cannot find the program's own file");
    return std::filesystem::path(std::string(name, length));
#else
    return std::filesystem::read_symlink("/proc/self/exe");
#endif
}

}  // namespace

std::filesystem::path program_folder() {
#if defined(_WIN32)
    std::wstring name(32768, L'\0');
    const DWORD length = GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
    // A result equal to the buffer size means the name was cut short, so it counts as failure like
    // 0.
    if (length == 0 || length == name.size()) throw std::runtime_error("cannot find the program's own file");
    name.resize(length);
    return std::filesystem::path(name).parent_path();
#else
    return program_file().parent_path();
#endif
}

std::string beside_program(const std::string& relative) {
    // Normalizing is textual: from /b/bin, ../mod/a.so gives /b/mod/a.so, whether or not the file
    // exists.
    return (program_file().parent_path() / relative).lexically_normal().make_preferred().string();
}

}  // namespace kestrawing::host
