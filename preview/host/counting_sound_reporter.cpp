// SPDX-License-Identifier: MIT
#include "host/counting_sound_reporter.h"

#include "module/abi_attributes.h"

#include "host/gauge_sound_stand_in/sound_report.h"

namespace kestrawing::host {

namespace {

int library_calls = 0;

}  // namespace

}  // namespace kestrawing::host

KW_EXPORT void kestrawing_report_sound_call(int operation, const char*, const char*, int) {
    using namespace kestrawing::host;
    if (operation != sound_report_attach && operation != sound_report_detach) ++library_calls;
}

namespace kestrawing::host {

namespace counting_sound_reporter {

int reports() { return library_calls; }
void reset() { library_calls = 0; }

}  // namespace counting_sound_reporter

}  // namespace kestrawing::host
