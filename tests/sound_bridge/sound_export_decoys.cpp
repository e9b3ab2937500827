// SPDX-License-Identifier: MIT
#include "sound_export_decoys.h"

#include "abi_attributes.h"

namespace {
// Three exported functions add to one shared counter and return its new total;
// sound_export_decoy_calls() reads it without resetting.
int decoy_calls = 0;
}

int sound_export_decoy_calls() { return decoy_calls; }

KW_EXPORT int GaugePlaySound(const char*, const char*, int) { return ++decoy_calls; }
KW_EXPORT int GaugeStopSound(const char*) { return ++decoy_calls; }
KW_EXPORT int TerminateSounds() { return ++decoy_calls; }
