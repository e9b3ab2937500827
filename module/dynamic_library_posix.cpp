// SPDX-License-Identifier: MIT
#include <dlfcn.h>

#include <cstdio>

#include "module/dynamic_library.h"

namespace dynamic_library {
namespace {

constexpr int max_file_name = 256;

// "GaugeSound" becomes "GaugeSound.so", as Windows makes it "GaugeSound.dll".
bool file_name_for(const char* name, char (&file_name)[max_file_name]) {
    const int length = std::snprintf(file_name, max_file_name, "%s.so", name);
    return length > 0 && length < max_file_name;
}

}  // namespace

Handle get_module_handle(const char* name) {
    char file_name[max_file_name];
    if (!file_name_for(name, file_name)) return nullptr;
    Handle found = dlopen(file_name, RTLD_LAZY | RTLD_NOLOAD);
    // RTLD_NOLOAD still counts a reference; give it straight back so finding stays free.
    if (found) dlclose(found);
    return found;
}

Handle load_library(const char* name) {
    char file_name[max_file_name];
    if (!file_name_for(name, file_name)) return nullptr;
    return dlopen(file_name, RTLD_NOW | RTLD_LOCAL);
}

void* get_proc_address(Handle library, const char* export_name) {
    return dlsym(library, export_name);
}

void free_library(Handle library) { dlclose(library); }

}  // namespace dynamic_library
