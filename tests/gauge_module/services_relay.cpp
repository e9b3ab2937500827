// SPDX-License-Identifier: MIT
#include "services_relay.h"

using namespace kestrawing::host;

namespace {

// Passes the module's panel-service calls on to the host's table, counting them and shifting
// named-variable ids on the way. A test calls services_relay first, which records the host's table
// and import entry and resets one relay, then relay_through, which points the module's import at
// that relay. Both relays share host_table and import_entry, so the latest services_relay call
// decides the host for both.
kestrawing::module::HostPanelServices* host_table = nullptr;
kestrawing::module::ImportEntry* import_entry = nullptr;
ServicesRelay relays[2];

// The table's entries carry no context, so each relay has a set of its own.
template <int which>
struct RelayEntries {
    // Counts the call and, on the first, hands the table over.
    static ServicesRelay& count_call() {
        ServicesRelay& self = relays[which];
        // Tests the count before raising it, so only the first call after a reset switches tables.
        // That call still finishes here, with this relay's shift.
        if (self.calls++ == 0 && self.hand_over) import_entry->table = &self.hand_over->table;
        return self;
    }
    static int32_t shifted(int32_t id, const ServicesRelay& self) {
        // The not-found id stays unshifted so that the caller still recognises it. With id_shift
        // 100, host id 5 goes out as 105.
        return id == unknown_named_var ? id : id + self.id_shift;
    }

    static int32_t KW_STDCALL is_panel_window_visible(uint32_t panel_id) {
        count_call();
        return host_table->is_panel_window_visible(panel_id);
    }
    static void KW_STDCALL refresh_module_var(kestrawing::module::ModuleVar* var) {
        count_call();
        host_table->refresh_module_var(var);
    }
    static int32_t KW_STDCALL find_named_var(const char* name) {
        const ServicesRelay& self = count_call();
        return shifted(host_table->find_named_var(name), self);
    }
    static int32_t KW_STDCALL register_named_var(const char* name) {
        const ServicesRelay& self = count_call();
        return shifted(host_table->register_named_var(name), self);
    }
    static double KW_STDCALL get_named_var(int32_t id) {
        const ServicesRelay& self = count_call();
        // Takes this relay's own shift off again: 105 becomes 5 under a shift of 100. An id from a
        // relay with another shift would reach the wrong number.
        return host_table->get_named_var(id - self.id_shift);
    }
    static void KW_STDCALL set_named_var(int32_t id, double value) {
        const ServicesRelay& self = count_call();
        host_table->set_named_var(id - self.id_shift, value);
    }

    static kestrawing::module::HostPanelServices table() {
        return panel_services_table(is_panel_window_visible, refresh_module_var, find_named_var, register_named_var,
                                    get_named_var, set_named_var);
    }
};

}  // namespace

ServicesRelay& services_relay(int which, SubstituteHost& host) {
    host_table = &host.services_table();
    import_entry = &host.module().import_table().panel_services;
    ServicesRelay& relay = relays[which];
    // Clears calls, id_shift and hand_over too, so a test sets these after this call.
    relay = ServicesRelay{};
    relay.table = which == 0 ? RelayEntries<0>::table() : RelayEntries<1>::table();
    return relay;
}

void relay_through(SubstituteHost& host, ServicesRelay& relay) {
    host.module().import_table().panel_services.table = &relay.table;
}
