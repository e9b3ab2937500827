// SPDX-License-Identifier: MIT
#include "host/counting_sound_reporter.h"

#include "module/abi_attributes.h"

#include "host/gauge_sound/sound_report.h"

namespace {

// Counts the sound calls reported through the exported function, leaving out attach and detach, so
// that a caller can reset the count, act and read reports.
int library_calls = 0;

}  // namespace

KW_EXPORT void kestrawing_report_sound_call(
    int operation, const char*, const char*, int) {
    if (operation != sound_report_attach && operation != sound_report_detach) ++library_calls;
}

namespace counting_sound_reporter {

int reports() { return library_calls; }
void reset() { library_calls = 0; }

}  // namespace counting_sound_reporter
