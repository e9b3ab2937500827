// SPDX-License-Identifier: MIT
#pragma once
#include "substitute_host.h"

using namespace kestrawing::host;

// A panel-services table of the test's own between the module and the substitute host. It
// counts the calls it passes on, and hands out the host's named-variable ids shifted by
// id_shift, as a host that renumbers its variables between updates would. With hand_over set,
// its first call points ImportTable at that other relay before it is passed on, as a host may
// replace its table at any time.
struct ServicesRelay {
    kestrawing::module::HostPanelServices table{};
    int calls = 0;
    int32_t id_shift = 0;
    ServicesRelay* hand_over = nullptr;
};

// One of the two relays (0 or 1) a test may use, reset, passing calls on to this host's table.
ServicesRelay& services_relay(int which, SubstituteHost& host);
// Puts the relay's table into the module's ImportTable.
void relay_through(SubstituteHost& host, ServicesRelay& relay);
