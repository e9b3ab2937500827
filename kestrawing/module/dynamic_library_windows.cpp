// SPDX-License-Identifier: MIT
#include <windows.h>

#include "dynamic_library.h"

namespace kestrawing::module {

namespace dynamic_library {

// Forwards the dynamic-library calls to Win32, casting handles to HMODULE where needed.
// GetModuleHandleA adds no reference, so only a handle from load_library should be balanced with
// free_library.
Handle get_module_handle(const char* name) { return GetModuleHandleA(name); }

Handle load_library(const char* name) { return LoadLibraryA(name); }

void* get_proc_address(Handle library, const char* export_name) {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), export_name));
}

void free_library(Handle library) { FreeLibrary(static_cast<HMODULE>(library)); }

}  // namespace dynamic_library

}  // namespace kestrawing::module
