// SPDX-License-Identifier: MIT
#pragma once
#include <set>
#include <string>

namespace kestrawing::live {

// The addresses a wildcard listen address is reached by: every IPv4 address of this machine
// and, with `ipv6`, every IPv6 one in brackets, as a Host header names them.
std::set<std::string> machine_addresses(bool ipv6);

}  // namespace kestrawing::live
