// SPDX-License-Identifier: MIT
#include "library_file.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#include "dynamic_library.h"
#include "sound_library_name.h"

namespace kestrawing::host {

namespace {

// The loaders search their path for a name without a folder; an absolute path they take as it is.
std::filesystem::path exact_path(const std::filesystem::path& path) {
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return error ? path : absolute.lexically_normal().make_preferred();
}

// The kinds of Windows module there are builds of; a program loads only libraries of its own kind.
struct WindowsKind {
    uint32_t machine;  // in the PE file header
    const char* bits;
    const char* preset;
};
constexpr WindowsKind windows_kinds[] = {{0x14C, "32-bit", "win32"}, {0x8664, "64-bit", "win64"}};

// The kind of a Windows module from its PE header, or null for any other file.
const WindowsKind* windows_kind_of(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    const auto bytes_at = [&](std::streamoff offset, int count) {
        uint32_t value = 0;
        file.seekg(offset);
        for (int i = 0; i < count; ++i) value |= static_cast<uint32_t>(file.get() & 0xFF) << (8 * i);
        return file ? value : 0;
    };
    if (bytes_at(0, 2) != 0x5A4D) return nullptr;  // "MZ"
    const std::streamoff header = bytes_at(0x3C, 4);
    if (bytes_at(header, 4) != 0x4550) return nullptr;  // "PE\0\0"
    const uint32_t machine = bytes_at(header + 4, 2);
    for (const WindowsKind& kind : windows_kinds)
        if (kind.machine == machine) return &kind;
    return nullptr;
}

// Which program runs a Windows module that this one cannot load.
std::string kind_advice(const std::filesystem::path& path) {
    const WindowsKind* kind = windows_kind_of(path);
    if (!kind) return "";
    const std::string module = std::string("; it is a ") + kind->bits + " Windows module, which this ";
#if defined(_WIN32)
    const WindowsKind& own = windows_kinds[sizeof(void*) == 4 ? 0 : 1];
    if (kind == &own) return "";
    return module + own.bits + " program cannot load: run it with the kestrawing-trace.exe of the " + kind->preset +
           " build";
#else
    return module + "native program cannot load: run it under wine with the kestrawing-trace.exe of the " +
           kind->preset + " build";
#endif
}

#if defined(_WIN32)
std::string loader_reason(const std::string& path) {
    const DWORD code = GetLastError();
    char text[512] = {};
    const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
                                        text, sizeof text, nullptr);
    std::string reason(text, length);
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' || reason.back() == ' '))
        reason.pop_back();
    // Some texts leave the file to the caller ("Bad EXE format for %1.").
    if (const size_t insert = reason.find("%1"); insert != std::string::npos) reason.replace(insert, 2, path);
    return (reason.empty() ? "Windows error" : reason) + " (" + std::to_string(code) + ")";
}
#else
std::string loader_reason(const std::string&) {
    const char* message = dlerror();
    return message ? message : "unknown error";
}
#endif

}  // namespace

void* open_library_file(const std::filesystem::path& path) {
    // Windows' wide form: a folder's name in any language.
#if defined(_WIN32)
    void* library = LoadLibraryW(exact_path(path).c_str());
#else
    void* library = dlopen(exact_path(path).c_str(), RTLD_NOW | RTLD_LOCAL);
#endif
    if (!library) {
        // The loader's reason first: reading the file would replace the error it left.
        const std::string shown = path.u8string();
        const std::string reason = loader_reason(shown);
        throw std::runtime_error("cannot load " + shown + ": " + reason + kind_advice(path));
    }
    return library;
}

void* library_symbol(void* library, const char* name) {
#if defined(_WIN32)
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
#else
    return dlsym(library, name);
#endif
}

void close_library_file(void* library) {
#if defined(_WIN32)
    FreeLibrary(static_cast<HMODULE>(library));
#else
    dlclose(library);
#endif
}

void* find_loaded_gauge_sound() { return module::dynamic_library::get_module_handle(sound_bridge::sound_library_name); }

}  // namespace kestrawing::host
