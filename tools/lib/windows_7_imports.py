# SPDX-License-Identifier: MIT
"""The functions the live preview's programs, Preview/32-bit/kestrawing-live.exe and
Preview/64-bit/kestrawing-live.exe, may import: each one Windows 7's own system libraries export,
so that the guide's promise of Windows 7 or later holds for them. The newest of them came with
Windows Vista (GetTickCount64, GetFinalPathNameByHandleW, CompareStringOrdinal, BCryptGenRandom,
inet_ntop, in the Windows API reference's "minimum supported client"); every other one is
Windows XP's or older, and msvcrt.dll's are the C runtime that every Windows since 2000 carries.
The programs are built for Windows 7 (_WIN32_WINNT 0x0601). tools/package refuses to ship a live
program that imports anything else, and the release test reads the archive's with the same list:
a new import must be added here, once it is known that Windows 7 has it."""
from windows_imports import imports_beyond_list

LIVE_IMPORTS = {
    "bcrypt.dll": {
        "BCryptGenRandom",
    },
    "iphlpapi.dll": {
        "GetAdaptersAddresses",
    },
    "kernel32.dll": {
        "AddVectoredExceptionHandler", "CloseHandle", "CompareStringOrdinal", "CreateEventA", "CreateEventW",
        "CreateFileW", "CreateHardLinkW", "CreateIoCompletionPort", "CreateSemaphoreA",
        "CreateWaitableTimerA", "DeleteCriticalSection", "DeleteFileW", "DuplicateHandle",
        "EnterCriticalSection", "FileTimeToSystemTime", "FindFirstVolumeW", "FindNextVolumeW",
        "FindVolumeClose", "FormatMessageA", "FormatMessageW", "FreeLibrary", "GetCommandLineW",
        "GetCurrentProcess", "GetCurrentProcessId", "GetCurrentThread", "GetCurrentThreadId",
        "GetDiskFreeSpaceExW", "GetFileAttributesW", "GetFileInformationByHandle", "GetFileSizeEx",
        "GetFileType", "GetFinalPathNameByHandleW", "GetFullPathNameW", "GetHandleInformation",
        "GetLastError", "GetModuleFileNameA", "GetModuleFileNameW", "GetModuleHandleA", "GetModuleHandleW",
        "GetProcAddress", "GetProcessAffinityMask", "GetProcessTimes", "GetQueuedCompletionStatus",
        "GetShortPathNameW", "GetStartupInfoA", "GetSystemTimeAdjustment", "GetSystemTimeAsFileTime",
        "GetTempPathW", "GetThreadContext", "GetThreadPriority", "GetThreadTimes", "GetTickCount64",
        "GetVolumeInformationW", "InitializeCriticalSection", "InitializeCriticalSectionAndSpinCount",
        "IsDBCSLeadByteEx", "IsDebuggerPresent", "LeaveCriticalSection", "LoadLibraryA", "LoadLibraryW",
        "LocalFree", "MoveFileExW", "MultiByteToWideChar", "OpenProcess", "OutputDebugStringA",
        "PostQueuedCompletionStatus", "QueryPerformanceCounter", "QueryPerformanceFrequency", "QueueUserAPC",
        "RaiseException", "ReadFile", "ReleaseSemaphore", "RemoveDirectoryW",
        "RemoveVectoredExceptionHandler", "ResetEvent", "ResumeThread", "RtlCaptureContext",
        "RtlLookupFunctionEntry", "RtlUnwindEx", "RtlVirtualUnwind", "SetConsoleCtrlHandler",
        "SetConsoleOutputCP", "SetEndOfFile", "SetEvent", "SetFilePointer", "SetLastError",
        "SetProcessAffinityMask", "SetSystemTime", "SetThreadContext", "SetThreadPriority",
        "SetUnhandledExceptionFilter", "SetWaitableTimer", "Sleep", "SleepEx", "SuspendThread",
        "TerminateThread", "TlsAlloc", "TlsFree", "TlsGetValue", "TlsSetValue", "TryEnterCriticalSection",
        "VerSetConditionMask", "VerifyVersionInfoA", "VirtualProtect", "VirtualQuery",
        "WaitForMultipleObjects", "WaitForSingleObject", "WideCharToMultiByte", "__C_specific_handler",
    },
    "msvcrt.dll": {
        "___lc_codepage_func", "___mb_cur_max_func", "__getmainargs", "__initenv", "__iob_func",
        "__mb_cur_max", "__p__acmdln", "__p__commode", "__p__fmode", "__set_app_type", "__setusermatherr",
        "_acmdln", "_amsg_exit", "_assert", "_beginthreadex", "_cexit", "_close", "_commode", "_endthreadex",
        "_errno", "_fdopen", "_fileno", "_findclose", "_fmode", "_fstat64", "_get_osfhandle", "_initterm",
        "_iob", "_localtime64", "_lock", "_lseeki64", "_onexit", "_read", "_setjmp", "_setjmp3", "_strdup",
        "_stricmp", "_strnicmp", "_telli64", "_time64", "_ultoa", "_unlock", "_wchdir", "_wchmod",
        "_wfindfirst", "_wfindfirst64", "_wfindnext", "_wfindnext64", "_wfopen", "_wfullpath", "_wgetcwd",
        "_wmkdir", "_wopen", "_write", "_wstat64", "_wutime", "_wutime64", "abort", "atoi", "calloc", "exit",
        "fclose", "fflush", "fopen", "fprintf", "fputc", "fputs", "free", "fwrite", "isalnum", "isalpha",
        "islower", "isspace", "isupper", "iswctype", "localeconv", "localtime", "longjmp", "malloc", "memchr",
        "memcmp", "memcpy", "memmove", "memset", "printf", "realloc", "setlocale", "setvbuf", "signal",
        "strchr", "strcmp", "strcoll", "strerror", "strftime", "strlen", "strncmp", "strncpy", "strpbrk",
        "strtol", "strxfrm", "time", "tolower", "towlower", "towupper", "vfprintf", "wcscat", "wcscmp",
        "wcscoll", "wcscpy", "wcsftime", "wcslen", "wcsxfrm",
    },
    "mswsock.dll": {
        "AcceptEx", "GetAcceptExSockaddrs",
    },
    "shell32.dll": {
        "CommandLineToArgvW", "ShellExecuteW",
    },
    "ws2_32.dll": {
        "WSAAddressToStringA", "WSACleanup", "WSAGetLastError", "WSARecv", "WSASend", "WSASetLastError",
        "WSASocketW", "WSAStartup", "WSAStringToAddressA", "bind", "closesocket", "freeaddrinfo",
        "getaddrinfo", "getsockname", "htonl", "htons", "inet_ntop", "ioctlsocket", "listen", "ntohl",
        "ntohs", "select", "setsockopt", "shutdown",
    },}


def imports_beyond_windows_7(path):
    """Every import of the PE file at PATH that the list lacks, each as a sentence naming the file,
    the library and the function; an empty list when all are in it."""
    return imports_beyond_list(path, LIVE_IMPORTS, "those Windows 7 has (tools/lib/windows_7_imports.py)")
