// SPDX-License-Identifier: MIT
#pragma once
#include <string>

namespace kestrawing::live {

// Opens `address`, one of this server's own http:// addresses, in the user's default browser.
// Returns what went wrong, or an empty text: the session goes on either way.
std::string open_in_browser(const std::string& address);

}  // namespace kestrawing::live
