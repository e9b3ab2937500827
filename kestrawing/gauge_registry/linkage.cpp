// SPDX-License-Identifier: MIT
#include "linkage.h"

// The module's three gauges, in the order Linkage lists them, each declared by its component.
#include "element_tree.h"
#include "sound_gauge.h"

namespace kestrawing::gauge_registry {
namespace {

// The module's init and deinit entry: all state is static data, so there is nothing to set up or
// tear down.
void KW_STDCALL module_noop() {}

}  // namespace
}  // namespace kestrawing::gauge_registry

using namespace kestrawing;

// The record's fields in the host's order, the scalars on one line.
// clang-format off
module::ModuleLinkage Linkage = {
    module::module_linkage_id, gauge_registry::module_noop, gauge_registry::module_noop, 0, 0, module::module_linkage_version,
    {&sound_bridge::sound_gauge_header, &engine_monitor::edm700_l_header, &engine_monitor::edm700_r_header, nullptr},
};
// clang-format on
