// SPDX-License-Identifier: MIT
#include "stop_request.h"

#include <windows.h>

namespace kestrawing::live {

namespace {

std::atomic<bool>* requested = nullptr;
HANDLE stopped = nullptr;  // set once the program has stopped cleanly

// Windows gives a closing console, a logoff or a shutdown 5 s once the handler is called; the
// session stops within 2 s.
constexpr DWORD longest_wait_ms = 4500;

// Runs on a thread of its own that Windows starts.
BOOL WINAPI on_console_event(DWORD event) {
    requested->store(true);
    if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) return TRUE;
    // For the others the process ends when this returns: not before the module's pre-kill.
    WaitForSingleObject(stopped, longest_wait_ms);
    return TRUE;
}

}  // namespace

void stop_on_request(std::atomic<bool>& stop) {
    requested = &stop;
    stopped = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    SetConsoleCtrlHandler(on_console_event, TRUE);
}

void stopped_cleanly() {
    if (stopped) SetEvent(stopped);
}

}  // namespace kestrawing::live
