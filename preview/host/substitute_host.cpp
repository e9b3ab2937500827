// SPDX-License-Identifier: MIT
#include "substitute_host.h"

#include <stdexcept>

#include "mouse_areas.h"

namespace kestrawing::host {

namespace {

// Runs a gauge module in place of the simulator's panel. The service functions in the module's
// table carry no host argument, so they find their host through this pointer, which is why only
// one host can exist at a time. A call from the module goes through such a function to the
// matching on_ method, which works on the tokens or the named variables and passes the call to
// record. In the other direction, the host calls the module's gauge callbacks and mouse handlers,
// resolving the mouse areas afresh for each request.
SubstituteHost* active_host = nullptr;

int32_t KW_STDCALL is_panel_window_visible(uint32_t panel_id) {
    return active_host->on_is_panel_window_visible(panel_id);
}
void KW_STDCALL refresh_module_var(module::ModuleVar* var) { active_host->on_refresh_module_var(var); }
int32_t KW_STDCALL find_named_var(const char* name) { return active_host->on_find_named_var(name); }
int32_t KW_STDCALL register_named_var(const char* name) { return active_host->on_register_named_var(name); }
double KW_STDCALL get_named_var(int32_t id) { return active_host->on_get_named_var(id); }
void KW_STDCALL set_named_var(int32_t id, double value) { active_host->on_set_named_var(id, value); }

}  // namespace

SubstituteHost::SubstituteHost(const std::filesystem::path& module_path) {
    // Checked before anything is loaded, so a refused second host leaves the running one
    // untouched.
    if (active_host) throw std::logic_error("only one substitute host may run at a time");
    // If loading throws, active_host is still null and another host can be created afterwards.
    module_ = std::make_unique<ModuleLibrary>(module_path);
    services_ = panel_services_table(is_panel_window_visible, refresh_module_var, find_named_var, register_named_var,
                                     get_named_var, set_named_var);
    // Set before the module receives the table, because the service functions use this pointer
    // without checking it.
    active_host = this;
    // The entries end at the one whose id is 0. The module is given the address of services_, a
    // member, so this object must stay in place for as long as the module is loaded.
    for (module::ImportEntry* entry = &module_->import_table().panel_services; entry->import_id != 0; ++entry)
        if (entry->import_id == module::panel_services_import_id) entry->table = &services_;
}

module::HostPanelServices panel_services_table(module::IsPanelWindowVisibleFn is_panel_window_visible,
                                               module::RefreshModuleVarFn refresh_module_var,
                                               module::FindNamedVarFn find_named_var,
                                               module::RegisterNamedVarFn register_named_var,
                                               module::GetNamedVarFn get_named_var,
                                               module::SetNamedVarFn set_named_var) {
    // The braces zero the table, so a field not assigned below reads as null or 0 rather than
    // garbage.
    module::HostPanelServices table{};
    table.is_panel_window_visible = is_panel_window_visible;
    table.refresh_module_var = refresh_module_var;
    table.find_named_var = find_named_var;
    table.register_named_var = register_named_var;
    table.get_named_var = get_named_var;
    table.set_named_var = set_named_var;
    return table;
}

SubstituteHost::~SubstituteHost() {
    // The module goes first: code it runs while unloading may still call a service, which needs
    // active_host.
    module_.reset();
    active_host = nullptr;
}

std::vector<module::GaugeHeader*> SubstituteHost::gauges() const {
    std::vector<module::GaugeHeader*> list;
    // The gauge list ends with a null pointer.
    for (module::GaugeHeader** entry = module_->linkage().gauges; *entry; ++entry) list.push_back(*entry);
    return list;
}

module::GaugeHeader& SubstituteHost::gauge(std::string_view name) const {
    // A header without a name is passed over, since comparing with a null pointer is undefined.
    // The match is exact, including case.
    for (module::GaugeHeader* header : gauges())
        if (header->name && name == header->name) return *header;
    throw std::out_of_range("the module has no gauge named " + std::string(name));
}

void SubstituteHost::send_service(module::GaugeHeader& gauge, int32_t service, uintptr_t extra) {
    if (gauge.gauge_callback) gauge.gauge_callback(&gauge, service, extra);
}

std::vector<ElementState> SubstituteHost::evaluate_elements(module::GaugeHeader& gauge) {
    return evaluator_.evaluate(gauge, tokens_);
}

bool SubstituteHost::click(module::GaugeHeader& gauge, module::PixelPoint point, uint32_t mouse_flags) {
    const auto areas = resolve_mouse_areas(gauge.mouse_areas, default_gauge_box);
    const module::MouseArea* target = click_target(areas, point, mouse_flags);
    if (!target) return false;
    // The handler gets the address of this function's own copy, so a change it makes to the point
    // does not reach the caller.
    target->target.handler(&point, mouse_flags);
    return true;
}

// Only the first area with exactly this tooltip is tried. Its box supplies just the point: x 10,
// width 20, y 4, height 6 give (20, 7). The click then goes to the first listening child area
// there, so the result can be false although the tooltip exists.
bool SubstituteHost::click(module::GaugeHeader& gauge, std::string_view tooltip) {
    for (const auto& area : resolve_mouse_areas(gauge.mouse_areas, default_gauge_box)) {
        if (!area.tooltip || tooltip != area.tooltip) continue;
        const module::PixelPoint middle = {area.box.x + area.box.width / 2, area.box.y + area.box.height / 2};
        return click(gauge, middle);
    }
    return false;
}

std::optional<std::string> SubstituteHost::tooltip_at(module::GaugeHeader& gauge, module::PixelPoint point) const {
    // The host:: prefix is needed because the member of the same name hides the free function.
    return host::tooltip_at(resolve_mouse_areas(gauge.mouse_areas, default_gauge_box), point);
}

int32_t SubstituteHost::cursor_at(module::GaugeHeader& gauge, module::PixelPoint point) const {
    return host::cursor_at(resolve_mouse_areas(gauge.mouse_areas, default_gauge_box), point);
}

int32_t SubstituteHost::on_is_panel_window_visible(uint32_t panel_id) {
    record(HostOperation::is_panel_window_visible, nullptr, 0, static_cast<int32_t>(panel_id),
           static_cast<double>(panel_window_visible_));
    return panel_window_visible_;
}

void SubstituteHost::on_refresh_module_var(module::ModuleVar* var) {
    // Refreshing comes before recording so that the log holds the new value, not the one being
    // replaced.
    tokens_.refresh(*var);
    record(HostOperation::refresh_module_var, nullptr, 0, var->token, var->value);
}

int32_t SubstituteHost::on_find_named_var(const char* name) {
    const int32_t id = named_variables_.find(name);
    // A failed search is logged too, with unknown_named_var (-1) as its id.
    record(HostOperation::find_named_var, name, id, 0, 0.0);
    return id;
}

int32_t SubstituteHost::on_register_named_var(const char* name) {
    const int32_t id = named_variables_.register_name(name);
    record(HostOperation::register_named_var, name, id, 0, 0.0);
    return id;
}

double SubstituteHost::on_get_named_var(int32_t id) {
    const double value = named_variables_.get(id);
    record(HostOperation::get_named_var, nullptr, id, 0, value);
    return value;
}

void SubstituteHost::on_set_named_var(int32_t id, double value) {
    named_variables_.set(id, value);
    // Logs the value the module passed, even when the id is unknown and the write changed nothing.
    record(HostOperation::set_named_var, nullptr, id, 0, value);
}

}  // namespace kestrawing::host
