// SPDX-License-Identifier: MIT
#include <dlfcn.h>

#include "dynamic_library.h"

namespace kestrawing::module {

namespace dynamic_library {
namespace {

constexpr int max_file_name = 256;

// "GaugeSound" becomes "GaugeSound.so", as Windows makes it "GaugeSound.dll". Copied by hand:
// the lookup runs at every update, and a formatted print costs more than the copy.
bool file_name_for(const char* name, char (&file_name)[max_file_name]) {
    constexpr char suffix[] = ".so";
    int length = 0;
    while (name[length] != '\0') {
        if (length == max_file_name - static_cast<int>(sizeof suffix)) return false;
        file_name[length] = name[length];
        ++length;
    }
    for (char c : suffix) file_name[length++] = c;
    return true;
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

void* get_proc_address(Handle library, const char* export_name) { return dlsym(library, export_name); }

void free_library(Handle library) { dlclose(library); }

}  // namespace dynamic_library

}  // namespace kestrawing::module
