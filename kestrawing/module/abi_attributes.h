// SPDX-License-Identifier: MIT
#pragma once
// Calling-convention and export attributes, kept in one place so the same sources build with
// GCC (native and MinGW) and with MSVC.

#include <cstddef>
#include <cstdint>

#if defined(_WIN32)
#define KW_STDCALL __stdcall
#define KW_EXPORT extern "C" __declspec(dllexport)
#else
#define KW_STDCALL
#define KW_EXPORT extern "C" __attribute__((visibility("default")))
#endif

// Every host record is pinned in both of the host's layouts: KW_OFFSET(Record, field, at_32, at_64)
// and KW_SIZE(Record, size_32, size_64) hold the 32-bit figure where pointers are 32-bit and the
// x64 figure where they are 64-bit, both as docs/host-interface.md gives them. The records have
// fixed-width fields and 4-byte packing on every target, so the native Linux x86_64 build has the
// x64 layout too and is pinned to it.
#define KW_PINNED(actual, at_32, at_64) ((actual) == (sizeof(void*) == 4 ? (at_32) : (at_64)))
#define KW_OFFSET(record, field, at_32, at_64)                      \
    static_assert(KW_PINNED(offsetof(record, field), at_32, at_64), \
                  #record "::" #field " at " #at_32 " (32-bit) or " #at_64 " (x64)")
#define KW_SIZE(record, size_32, size_64)                      \
    static_assert(KW_PINNED(sizeof(record), size_32, size_64), \
                  #record ": " #size_32 " bytes (32-bit) or " #size_64 " (x64)")
