// SPDX-License-Identifier: MIT
#include "counting_sound_reporter.h"

#include "sound_call_log.h"
#include "sound_report.h"

namespace kestrawing::host::counting_sound_reporter {

namespace {

// Keeps one count, raised by each sound report except an attach or a detach; start() has the
// reports sent here and leaves the count as it is.
int library_calls = 0;

void count(int operation, const char*, const char*, int) {
    if (operation != sound_report_attach && operation != sound_report_detach) ++library_calls;
}

}  // namespace

void start() { sound_call_log::receive_reports_by(count); }
int reports() { return library_calls; }
void reset() { library_calls = 0; }

}  // namespace kestrawing::host::counting_sound_reporter
