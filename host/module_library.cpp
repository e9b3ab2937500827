// SPDX-License-Identifier: MIT
#include "host/module_library.h"

#include <stdexcept>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace {

#if defined(_WIN32)
// Loads a gauge module and looks up its two data exports, through helpers with one form for
// Windows and one for dlopen systems. The constructor throws unless the library and both exports
// are found, and the pointers it keeps lie inside the library, so they hold only until the
// destructor unloads it.
void* open_library(const std::string& path) { return LoadLibraryA(path.c_str()); }
void* find_data(void* handle, const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle), name));
}
void close_library(void* handle) { FreeLibrary(static_cast<HMODULE>(handle)); }
std::string last_error() { return "Windows error " + std::to_string(GetLastError()); }
#else
void* open_library(const std::string& path) { return dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL); }
void* find_data(void* handle, const char* name) { return dlsym(handle, name); }
void close_library(void* handle) { dlclose(handle); }
std::string last_error() {
    // Read once into a variable, because dlerror clears its message when read and may return null,
    // which a std::string cannot be built from.
    const char* message = dlerror();
    return message ? message : "unknown error";
}
#endif

}  // namespace

ModuleLibrary::ModuleLibrary(const std::string& path) : path_(path) {
    handle_ = open_library(path);
    if (!handle_) throw std::runtime_error("cannot load gauge module " + path + ": " + last_error());
    linkage_ = static_cast<ModuleLinkage*>(find_data(handle_, "Linkage"));
    import_table_ = static_cast<ImportTableRecord*>(find_data(handle_, "ImportTable"));
    if (!linkage_ || !import_table_) {
        // The destructor does not run for a constructor that throws, so the handle is released
        // here.
        close_library(handle_);
        throw std::runtime_error(path + " is not a gauge module: it lacks Linkage or ImportTable");
    }
}

ModuleLibrary::~ModuleLibrary() { close_library(handle_); }
