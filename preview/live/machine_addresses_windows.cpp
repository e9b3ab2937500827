// SPDX-License-Identifier: MIT
#include "machine_addresses.h"

// Winsock first, then what stands on it.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <iphlpapi.h>

#include <vector>

namespace kestrawing::live {

// Asks Windows for the adapters' unicast addresses and collects them as text without duplicates.
// The adapter list is written into a local buffer, enlarged until it fits, and walked there. Any
// failure gives an empty set.
std::set<std::string> machine_addresses(bool ipv6) {
    std::set<std::string> hosts;
    // AF_UNSPEC asks for both families at once.
    const ULONG family = ipv6 ? AF_UNSPEC : AF_INET;
    const ULONG flags = GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST | GAA_FLAG_SKIP_DNS_SERVER;
    std::vector<unsigned char> buffer(16 * 1024);
    ULONG size = static_cast<ULONG>(buffer.size());
    // Starts as the error that asks for a larger buffer, so the loop makes its first call.
    ULONG result = ERROR_BUFFER_OVERFLOW;
    // The list may grow between the two calls: a few tries.
    for (int tries = 0; tries < 4 && result == ERROR_BUFFER_OVERFLOW; ++tries) {
        // On overflow the call has put the size it needs into `size`; the first time round this
        // changes nothing.
        buffer.resize(size);
        result =
            GetAdaptersAddresses(family, flags, nullptr, reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data()), &size);
    }
    if (result != NO_ERROR) return hosts;
    // The entries and the addresses they point to lie inside `buffer`, which must stay unchanged
    // during the walk.
    for (auto* adapter = reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data()); adapter; adapter = adapter->Next)
        for (auto* unicast = adapter->FirstUnicastAddress; unicast; unicast = unicast->Next) {
            const sockaddr* address = unicast->Address.lpSockaddr;
            char text[INET6_ADDRSTRLEN] = {};
            if (address->sa_family == AF_INET) {
                const auto* v4 = reinterpret_cast<const sockaddr_in*>(address);
                if (inet_ntop(AF_INET, &v4->sin_addr, text, sizeof text)) hosts.insert(text);
            } else if (ipv6 && address->sa_family == AF_INET6) {
                const auto* v6 = reinterpret_cast<const sockaddr_in6*>(address);
                if (inet_ntop(AF_INET6, &v6->sin6_addr, text, sizeof text)) hosts.insert("[" + std::string(text) + "]");
            }
        }
    return hosts;
}

}  // namespace kestrawing::live
