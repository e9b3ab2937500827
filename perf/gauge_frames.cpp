// SPDX-License-Identifier: MIT
#include "perf/gauge_frames.h"

#include <dlfcn.h>

#include <stdexcept>

#include "host/engine_monitor_tokens.h"

namespace {

// Mid-range readings with the display powered and lit, so every callback takes its shown path.
void set_cruise_readings(SimulatorTokens& tokens) {
    namespace t = engine_monitor_tokens;
    tokens.set(t::power, 1.0);
    tokens.set(t::lights, 1.0);
    for (const auto& engine : t::engines) {
        tokens.set(engine.egt, 1859.67);
        tokens.set(engine.cht, 400.0);
        tokens.set(engine.pressure, 8640.0);
    }
}

void* load_gauge_sound(const std::string& path) {
    void* library = dlopen(path.c_str(), RTLD_NOW);
    if (!library) throw std::runtime_error("cannot load the GaugeSound stand-in " + path);
    return library;
}

}  // namespace

GaugeFrames::GaugeFrames(const std::string& module_path, const std::string& gauge_sound_path)
    : gauge_sound_(load_gauge_sound(gauge_sound_path)),
      host_(module_path),
      sound_gauge_(host_.gauge("Kestrawing_XMLSound")),
      monitors_{&host_.gauge("EDM700_L"), &host_.gauge("EDM700_R")} {
    host_.set_recording(false);
    set_cruise_readings(host_.tokens());

    host_.send_service(sound_gauge_, gauge_service::pre_initialize);
    for (int n = 1; n <= channel_count; ++n) command_names_.push_back("XMLSND" + std::to_string(n));
    command_names_.push_back("XMLStopSND");
    for (int i = 0; i < command_variable_count; ++i)
        command_ids_[i] = host_.named_variables().register_name(command_names_[i]);
    // The first pre-update loads the sound library; frames after it find it.
    host_.send_service(sound_gauge_, gauge_service::pre_update);

    namespace t = engine_monitor_tokens;
    for (int engine = 0; engine < 2; ++engine) {
        const auto& tokens = t::engines[engine];
        baseline_vars_[engine] = {module_var(tokens.egt), module_var(t::power),
                                  module_var(tokens.cht), module_var(t::lights),
                                  module_var(tokens.pressure)};
        // Attaches the readouts' text buffers, which direct callback calls then write.
        host_.send_service(*monitors_[engine], gauge_service::pre_update);
        host_.evaluate_elements(*monitors_[engine]);
        monitor_callbacks_[engine] = element_callbacks(*monitors_[engine]);
    }
}

void GaugeFrames::sound_frame() { host_.send_service(sound_gauge_, gauge_service::pre_update); }

void GaugeFrames::command_channels(int count, double command) {
    for (int i = 0; i < count; ++i) host_.named_variables().set(command_ids_[i], command);
}

void GaugeFrames::sound_baseline() {
    HostPanelServices& services = host_.services_table();
    for (int i = 0; i < command_variable_count; ++i) {
        command_ids_[i] = services.find_named_var(command_names_[i].c_str());
        command_values_[i] = services.get_named_var(command_ids_[i]);
    }
    for (int i = 0; i < command_variable_count; ++i)
        services.set_named_var(command_ids_[i], command_values_[i]);
}

void GaugeFrames::monitor_frame(int engine) {
    host_.send_service(*monitors_[engine], gauge_service::pre_update);
    for (const ElementCallback& callback : monitor_callbacks_[engine]) callback.call();
}

void GaugeFrames::monitor_baseline(int engine) {
    HostPanelServices& services = host_.services_table();
    for (ModuleVar& var : baseline_vars_[engine]) services.refresh_module_var(&var);
}
