// SPDX-License-Identifier: MIT
#include "host/library_file.h"

#include <filesystem>
#include <stdexcept>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace kestrawing::host {

namespace {

// The loaders search their path for a name without a folder; an absolute path they take as it is.
std::string exact_path(const std::string& path) {
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return error ? path : absolute.lexically_normal().make_preferred().string();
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

void* open_library_file(const std::string& path) {
#if defined(_WIN32)
    void* library = LoadLibraryA(exact_path(path).c_str());
#else
    void* library = dlopen(exact_path(path).c_str(), RTLD_NOW | RTLD_LOCAL);
#endif
    if (!library) throw std::runtime_error("cannot load " + path + ": " + loader_reason(path));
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

void* find_loaded_gauge_sound() {
#if defined(_WIN32)
    return GetModuleHandleA("GaugeSound");
#else
    void* found = dlopen("GaugeSound.so", RTLD_LAZY | RTLD_NOLOAD);
    if (found) dlclose(found);  // RTLD_NOLOAD counts a reference too
    return found;
#endif
}

}  // namespace kestrawing::host
