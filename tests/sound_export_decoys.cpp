/*
 * Exports three C functions that play no sound: each call adds one to a shared count and returns
 * it, and sound_export_decoy_calls() reads that count.
 */
#include "tests/sound_export_decoys.h"

#if defined(_WIN32)
#define KW_PROGRAM_EXPORT extern "C" __declspec(dllexport)
#else
#define KW_PROGRAM_EXPORT extern "C" __attribute__((visibility("default")))
#endif

namespace {
int decoy_calls = 0;
}

int sound_export_decoy_calls() { return decoy_calls; }

KW_PROGRAM_EXPORT int GaugePlaySound(const char*, const char*, int) { return ++decoy_calls; }
KW_PROGRAM_EXPORT int GaugeStopSound(const char*) { return ++decoy_calls; }
KW_PROGRAM_EXPORT int TerminateSounds() { return ++decoy_calls; }
