// SPDX-License-Identifier: MIT
#pragma once
// Calling-convention and export attributes, kept in one place so the same sources build with
// GCC (native and MinGW) and with MSVC.

#include <cstdint>

#if defined(_WIN32)
#define KW_STDCALL __stdcall
#define KW_EXPORT extern "C" __declspec(dllexport)
#else
#define KW_STDCALL
#define KW_EXPORT extern "C" __attribute__((visibility("default")))
#endif

// Record offsets are pinned for the 32-bit Windows target only; a 64-bit native build keeps the
// field order with native sizes.
#if defined(_WIN32) && !defined(_WIN64)
#define KW_PIN_LAYOUT 1
#else
#define KW_PIN_LAYOUT 0
#endif

#if KW_PIN_LAYOUT
#define KW_LAYOUT(condition) static_assert(condition, #condition)
#else
#define KW_LAYOUT(condition) static_assert(true, "")
#endif
