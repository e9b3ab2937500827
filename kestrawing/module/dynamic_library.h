// SPDX-License-Identifier: MIT
#pragma once

namespace kestrawing::module {
// The Windows dynamic-library services the sound bridge needs, behind one small layer: the real
// API on Windows, a dlopen equivalent natively. A bare name gets the platform's suffix
// (".dll" on Windows by the system, ".so" here) and is searched the platform's way.
namespace dynamic_library {

using Handle = void*;

// The handle of an already-loaded library, or null; adds no reference.
Handle get_module_handle(const char* name);
// Loads the library and adds one reference; null when it cannot be loaded.
Handle load_library(const char* name);
// The address of an export, or null. The handle must not be null: on Windows a null handle
// would search the program itself.
void* get_proc_address(Handle library, const char* export_name);
// Gives up one reference.
void free_library(Handle library);

}  // namespace dynamic_library

}  // namespace kestrawing::module
