// SPDX-License-Identifier: MIT
#pragma once
#include <atomic>

namespace kestrawing::live {

// Sets `stop` when the user ends the program: SIGINT or SIGTERM; on Windows Ctrl+C, Ctrl+Break,
// closing the console window, logging off or shutting down. Once only, before serving.
void stop_on_request(std::atomic<bool>& stop);

// Says the program has stopped cleanly (pre-kill sent, port released). On Windows a console window
// being closed ends the process as soon as its handler returns, so the handler waits for this.
void stopped_cleanly();

}  // namespace kestrawing::live
