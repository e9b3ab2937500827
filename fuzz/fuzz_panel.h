// SPDX-License-Identifier: MIT
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "element_callbacks.h"
#include "sound_variable_names.h"
#include "substitute_host.h"

// The module loaded once for a fuzzing run, and the operations a fuzz input strings together,
// each followed by the checks of what it may and may not change. A broken invariant aborts with
// a message, which libFuzzer reports as a crash with the input that led to it.
class FuzzPanel {
public:
    static constexpr int command_variable_count = kestrawing::sound_bridge::sound_command_variable_count;

    static FuzzPanel& instance();

    void set_command(int index, double value);
    void set_token(int32_t token, double value) { host_.tokens().set(token, value); }
    void set_panel_window_visible(int32_t result) {
        panel_window_visible_ = result;
        host_.set_panel_window_visible(result);
    }

    // A service code to one of the three gauges (0 sound bridge, 1 and 2 the monitors).
    void send_service(int gauge, int32_t service);
    void click(int monitor, kestrawing::module::PixelPoint point, uint32_t mouse_flags);
    void click_button(int monitor, const char* tooltip);
    // One element callback, by index over both monitors' callbacks.
    void call_element_callback(size_t index);
    void evaluate_elements(int gauge);

private:
    FuzzPanel();

    struct NamedValues {
        std::array<double, command_variable_count> commands;
        double panel_view_active;
    };
    NamedValues named_values();
    void check_commands_carried_out(const NamedValues& before, const NamedValues& after, int library_calls) const;
    void check_named_values_unchanged(const NamedValues& before, const NamedValues& after) const;
    // Against the flags as the module declared them: a bit other than the two that callbacks own
    // changed once stays changed, so comparing with the last call alone would miss it.
    void check_declared_flags(const char* after_what) const;

    void* gauge_sound_;
    kestrawing::host::SubstituteHost host_;
    std::vector<kestrawing::module::GaugeHeader*> gauges_;
    std::vector<kestrawing::host::ElementCallback> callbacks_;
    std::vector<std::pair<const kestrawing::module::ElementHeader*, uint32_t>> declared_flags_;
    std::array<int32_t, command_variable_count> command_ids_{};
    int32_t panel_view_active_id_ = 0;
    int32_t panel_window_visible_ = 1;
};
