# SPDX-License-Identifier: MIT
"""The functions the 32-bit Kestrawing.gau and GaugeSound.dll may import, each one Windows XP's
own system libraries export, and the check of a binary's import tables against them. tools/package
refuses to ship a 32-bit binary that imports anything else, and the release test reads the
archive's 32-bit binaries with the same list."""
from windows_imports import imports_beyond_list

# Where each name is documented for Windows XP:
# Microsoft's Windows API reference (MSDN; the Windows XP SDK's documentation), the function's
# Requirements, "Minimum supported client":
API_2000 = "Windows API reference: minimum supported client Windows 2000 Professional"
API_XP = "Windows API reference: minimum supported client Windows XP"
# The run-time library reference of Visual C++ 6.0, whose C runtime is the msvcrt.dll that
# Windows 2000 and XP ship in their system folder:
CRT = "Visual C++ 6.0 run-time library reference, msvcrt.dll"
# Not in that reference: exports of msvcrt.dll that Visual C++ 6.0's own start-up code and
# headers import (its msvcrt.lib), so every msvcrt.dll since then has them:
CRT_STARTUP = "msvcrt.dll export imported by Visual C++ 6.0's start-up code and headers (msvcrt.lib)"

XP_IMPORTS = {
    "kernel32.dll": {
        "CloseHandle": API_2000,
        "CreateEventA": API_2000,
        "CreateFileA": API_2000,
        "CreateSemaphoreW": API_2000,
        "CreateThread": API_2000,
        "DeleteCriticalSection": API_2000,
        "DisableThreadLibraryCalls": API_2000,
        "EnterCriticalSection": API_2000,
        "FreeLibrary": API_2000,
        "FreeLibraryAndExitThread": API_2000,
        "GetCurrentThread": API_2000,
        "GetCurrentThreadId": API_2000,
        "GetFileInformationByHandle": API_2000,
        "GetFileSizeEx": API_2000,
        "GetFileTime": API_2000,
        "GetLastError": API_2000,
        "GetModuleFileNameA": API_2000,
        "GetModuleHandleA": API_2000,
        "GetModuleHandleExA": API_XP,
        "GetModuleHandleW": API_2000,
        "GetProcAddress": API_2000,
        "GetTickCount": API_2000,
        "InitializeCriticalSection": API_2000,
        "IsDBCSLeadByteEx": API_2000,
        "LeaveCriticalSection": API_2000,
        "LoadLibraryA": API_2000,
        "LoadLibraryW": API_2000,
        "MultiByteToWideChar": API_2000,
        "OutputDebugStringA": API_2000,
        "ReleaseSemaphore": API_2000,
        "SetEndOfFile": API_2000,
        "SetFilePointer": API_2000,
        "SetLastError": API_2000,
        "SetThreadPriority": API_2000,
        "Sleep": API_2000,
        "TlsAlloc": API_2000,
        "TlsFree": API_2000,
        "TlsGetValue": API_2000,
        "TlsSetValue": API_2000,
        "VirtualProtect": API_2000,
        "VirtualQuery": API_2000,
        "WaitForSingleObject": API_2000,
        "WideCharToMultiByte": API_2000,
        "WriteFile": API_2000,
    },
    "winmm.dll": {
        "waveOutClose": API_2000,
        "waveOutGetNumDevs": API_2000,
        "waveOutOpen": API_2000,
        "waveOutPrepareHeader": API_2000,
        "waveOutReset": API_2000,
        "waveOutUnprepareHeader": API_2000,
        "waveOutWrite": API_2000,
    },
    "msvcrt.dll": {
        **{name: CRT for name in (
            "_close", "_errno", "_fdopen", "_filelengthi64", "_fileno", "_get_osfhandle", "_open_osfhandle", "_read", "abort", "atoi", "calloc", "fclose", "fflush", "fgetpos", "fopen", "fputc", "fputs",
            "fread", "free", "fseek", "fsetpos", "ftell", "fwrite", "localeconv", "malloc", "memchr", "memcmp",
            "memcpy", "memmove", "memset", "realloc", "setlocale", "strchr", "strcmp", "strerror",
            "strlen", "strncmp", "vfprintf", "wcslen")},
        **{name: CRT_STARTUP for name in ("__mb_cur_max", "__setusermatherr", "_amsg_exit", "_initterm", "_iob", "_lock", "_unlock")},
    },
}


def imports_beyond_xp(path):
    """Every import of the PE file at PATH that the list lacks, each as a sentence naming the file,
    the library and the function; an empty list when all are in it."""
    return imports_beyond_list(path, XP_IMPORTS, "those Windows XP has (tools/lib/windows_xp_imports.py)")
