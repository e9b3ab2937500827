// SPDX-License-Identifier: MIT
#include "browser_opening.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstring>
#include <thread>

extern char** environ;

namespace kestrawing::live {

std::string open_in_browser(const std::string& address) {
    // The desktop's own opener; the address is the one argument, never read by a shell.
    std::string program = "xdg-open";
    char* arguments[] = {program.data(), const_cast<char*>(address.c_str()), nullptr};
    pid_t child = 0;
    const int failed = posix_spawnp(&child, program.c_str(), nullptr, nullptr, arguments, environ);
    if (failed != 0) return "cannot start xdg-open: " + std::string(std::strerror(failed));
    // Not waited for here: an opener that runs a browser in the terminal would hold up the session.
    std::thread([child] {
        int status = 0;
        if (waitpid(child, &status, 0) == child && !(WIFEXITED(status) && WEXITSTATUS(status) == 0))
            std::fprintf(stderr, "kestrawing-live: xdg-open found no browser for the page\n");
    }).detach();
    return {};
}

}  // namespace kestrawing::live
