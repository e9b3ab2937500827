// SPDX-License-Identifier: MIT
// The library entry point: loading never fails on the module's account, and all state is static
// data, so there is nothing to do for any notification.
#if defined(_WIN32)
#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
#endif
