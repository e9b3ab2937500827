// SPDX-License-Identifier: MIT
#ifndef KESTRAWING_SOUND_REPORT_H
#define KESTRAWING_SOUND_REPORT_H
/* How a GaugeSound stand-in tells the program that hosts it what it was asked to do. The program
   exports a function of this name; the stand-in finds it in the running program at each call, so
   the record lives in the program and outlasts the library's unloading. A stand-in that finds no
   such export records nothing. Plain C: the stand-in is written in C. */

#define SOUND_REPORT_FUNCTION "kestrawing_report_sound_call"

enum SoundReportOperation {
    sound_report_attach = 0,
    sound_report_detach = 1,
    sound_report_play = 2,
    sound_report_stop = 3,
    sound_report_terminate = 4
};

/* path and alias may be null where the call has none. */
typedef void (*SoundReportFunction)(int operation, const char* path, const char* alias, int loop_flag);

/* The Windows stand-ins also tell where each call's arguments begin on the stack (just above the
   return address: on x64 the caller's 32 bytes of shadow space), to a function of this name the
   program may export. */
#define SOUND_STACK_REPORT_FUNCTION "kestrawing_report_sound_stack"
typedef void (*SoundStackReportFunction)(int operation, const void* argument_area);

#endif
