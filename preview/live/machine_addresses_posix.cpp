// SPDX-License-Identifier: MIT
#include "machine_addresses.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>

namespace kestrawing::live {

// Walks the system's list of interface addresses and collects them as text without duplicates,
// leaving the set empty if the list cannot be had.
std::set<std::string> machine_addresses(bool ipv6) {
    std::set<std::string> hosts;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return hosts;
    for (const ifaddrs* entry = list; entry; entry = entry->ifa_next) {
        // An interface without an address is listed with a null pointer.
        if (!entry->ifa_addr) continue;
        char text[INET6_ADDRSTRLEN] = {};
        if (entry->ifa_addr->sa_family == AF_INET) {
            const auto* address = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
            if (inet_ntop(AF_INET, &address->sin_addr, text, sizeof text)) hosts.insert(text);
        } else if (ipv6 && entry->ifa_addr->sa_family == AF_INET6) {
            const auto* address = reinterpret_cast<const sockaddr_in6*>(entry->ifa_addr);
            // Writes the address alone, without the zone of a link-local one.
            if (inet_ntop(AF_INET6, &address->sin6_addr, text, sizeof text))
                hosts.insert("[" + std::string(text) + "]");
        }
    }
    // The list is one allocation that the entries point into, so it is freed only after the walk.
    freeifaddrs(list);
    return hosts;
}

}  // namespace kestrawing::live
