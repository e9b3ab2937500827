// SPDX-License-Identifier: MIT
#include "stop_request.h"

#include <csignal>

namespace kestrawing::live {

namespace {

// Stores true in the caller's flag on SIGINT or SIGTERM; this pointer is set before the handlers
// are installed, since they dereference it.
std::atomic<bool>* requested = nullptr;

extern "C" void request_stop(int) { requested->store(true); }

}  // namespace

void stop_on_request(std::atomic<bool>& stop) {
    requested = &stop;
    std::signal(SIGINT, request_stop);
    std::signal(SIGTERM, request_stop);
}

void stopped_cleanly() {}

}  // namespace kestrawing::live
