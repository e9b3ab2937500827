// SPDX-License-Identifier: MIT
/* A stand-in for the sound library GaugeSound: plays nothing, reports every call it gets to the
   program that loaded it, and its loading and unloading too. Built in variants that differ in
   calling convention and in the exports they leave out. */
#if defined(_WIN32)
#include <windows.h>
#else
#define _GNU_SOURCE
#include <dlfcn.h>
#endif

#include "sound_report.h"

#if defined(_WIN32)
#define GAUGE_SOUND_EXPORT __declspec(dllexport)
#if defined(GAUGE_SOUND_STDCALL)
#define GAUGE_SOUND_CALL __stdcall
#else
#define GAUGE_SOUND_CALL __cdecl
#endif
#else
#define GAUGE_SOUND_EXPORT __attribute__((visibility("default")))
#define GAUGE_SOUND_CALL
#endif

static void (*find_in_program(const char* name))(void) {
#if defined(_WIN32)
    return (void (*)(void))GetProcAddress(GetModuleHandleA(NULL), name);
#else
    return (void (*)(void))dlsym(RTLD_DEFAULT, name);
#endif
}

static void report(int operation, const char* path, const char* alias, int loop_flag) {
    SoundReportFunction reporter = (SoundReportFunction)find_in_program(SOUND_REPORT_FUNCTION);
    if (reporter) reporter(operation, path, alias, loop_flag);
}

#if defined(_WIN32)
/* Built with frame pointers, so EBP (RBP) is the entry's stack pointer less the saved frame
   pointer: the arguments (on x64 the shadow space) begin two pointers above the frame, after the
   saved frame pointer and the return address. */
#define REPORT_STACK(operation) report_stack(operation, __builtin_frame_address(0))
static void report_stack(int operation, const void* frame) {
    SoundStackReportFunction reporter = (SoundStackReportFunction)find_in_program(SOUND_STACK_REPORT_FUNCTION);
    if (reporter) reporter(operation, (const char*)frame + 2 * sizeof(void*));
}
#else
#define REPORT_STACK(operation)
#endif

GAUGE_SOUND_EXPORT int GAUGE_SOUND_CALL GaugePlaySound(const char* path, const char* alias, int loop_flag) {
    REPORT_STACK(sound_report_play);
    report(sound_report_play, path, alias, loop_flag);
    return 1;
}

#if !defined(GAUGE_SOUND_WITHOUT_STOP)
GAUGE_SOUND_EXPORT int GAUGE_SOUND_CALL GaugeStopSound(const char* alias) {
    REPORT_STACK(sound_report_stop);
    report(sound_report_stop, 0, alias, 0);
    return 1;
}
#endif

#if !defined(GAUGE_SOUND_WITHOUT_TERMINATE)
GAUGE_SOUND_EXPORT int GAUGE_SOUND_CALL TerminateSounds(void) {
    REPORT_STACK(sound_report_terminate);
    report(sound_report_terminate, 0, 0, 0);
    return 1;
}
#endif

#if defined(_WIN32)
BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
    (void)instance;
    if (reason == DLL_PROCESS_ATTACH) report(sound_report_attach, 0, 0, 0);
    /* At process exit (reserved set) the program's record may already be gone. */
    if (reason == DLL_PROCESS_DETACH && reserved == NULL) report(sound_report_detach, 0, 0, 0);
    return TRUE;
}
#else
__attribute__((constructor)) static void attached(void) { report(sound_report_attach, 0, 0, 0); }
__attribute__((destructor)) static void detached(void) { report(sound_report_detach, 0, 0, 0); }
#endif
