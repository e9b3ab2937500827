// SPDX-License-Identifier: MIT
#pragma once
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "element_evaluation.h"
#include "host_call.h"
#include "module_library.h"
#include "mouse_area.h"
#include "named_variables.h"
#include "simulator_tokens.h"

namespace kestrawing::host {

// A stand-in for the simulator's panel system: loads a gauge module by path, hands it the panel
// services through ImportTable, and drives its gauges. Only one host may exist at a time, since
// the services the module calls carry no context of their own.
class SubstituteHost {
public:
    explicit SubstituteHost(const std::filesystem::path& module_path);  // throws std::runtime_error
    ~SubstituteHost();
    SubstituteHost(const SubstituteHost&) = delete;
    SubstituteHost& operator=(const SubstituteHost&) = delete;

    ModuleLibrary& module() { return *module_; }
    module::HostPanelServices& services_table() { return services_; }

    // The gauges Linkage lists, in its order.
    std::vector<module::GaugeHeader*> gauges() const;
    module::GaugeHeader& gauge(std::string_view name) const;  // throws std::out_of_range

    void send_service(module::GaugeHeader& gauge, int32_t service, uintptr_t extra = 0);
    std::vector<ElementState> evaluate_elements(module::GaugeHeader& gauge);
    bool text_buffers_intact() const { return evaluator_.text_buffers_intact(); }

    // A click at a point of the gauge's background; false when no area took it.
    bool click(module::GaugeHeader& gauge, module::PixelPoint point,
               uint32_t mouse_flags = module::mouse_left_single_click);
    bool click(module::GaugeHeader& gauge, std::string_view tooltip);  // the middle of that button
    std::optional<std::string> tooltip_at(module::GaugeHeader& gauge, module::PixelPoint point) const;
    int32_t cursor_at(module::GaugeHeader& gauge, module::PixelPoint point) const;

    NamedVariables& named_variables() { return named_variables_; }
    SimulatorTokens& tokens() { return tokens_; }
    void set_panel_window_visible(int32_t result) { panel_window_visible_ = result; }
    int32_t panel_window_visible() const { return panel_window_visible_; }

    // Every service call in order, while recording is on (it is by default).
    const std::vector<HostCall>& calls() const { return calls_; }
    void clear_calls() { calls_.clear(); }
    void set_recording(bool on) { recording_ = on; }

    // The services' side, called through the table.
    int32_t on_is_panel_window_visible(uint32_t panel_id);
    void on_refresh_module_var(module::ModuleVar* var);
    int32_t on_find_named_var(const char* name);
    int32_t on_register_named_var(const char* name);
    double on_get_named_var(int32_t id);
    void on_set_named_var(int32_t id, double value);

private:
    // The call is built only while recording: with recording off the services cost no more than
    // the work they stand for, which the benchmarks measure against.
    void record(HostOperation operation, const char* name, int32_t id, int32_t argument, double value) {
        if (recording_) calls_.push_back({operation, name ? name : "", id, argument, value});
    }

    std::unique_ptr<ModuleLibrary> module_;
    module::HostPanelServices services_{};
    NamedVariables named_variables_;
    SimulatorTokens tokens_;
    ElementEvaluator evaluator_;
    int32_t panel_window_visible_ = 1;
    std::vector<HostCall> calls_;
    bool recording_ = true;
};

// A services table holding these six operations, the ones the module calls; the host's other
// entries stay null.
module::HostPanelServices panel_services_table(module::IsPanelWindowVisibleFn is_panel_window_visible,
                                               module::RefreshModuleVarFn refresh_module_var,
                                               module::FindNamedVarFn find_named_var,
                                               module::RegisterNamedVarFn register_named_var,
                                               module::GetNamedVarFn get_named_var,
                                               module::SetNamedVarFn set_named_var);

// The gauge's box for hit-testing: its background bitmap is the root element; until a host knows
// the bitmap's size it takes the engine monitors' face.
constexpr module::PixelBox default_gauge_box = {0, 0, 400, 397};

}  // namespace kestrawing::host
