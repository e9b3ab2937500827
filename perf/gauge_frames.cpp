// SPDX-License-Identifier: MIT
#include "gauge_frames.h"

#include <cstring>
#include <stdexcept>

#include "counting_sound_reporter.h"
#include "engine_monitor_tokens.h"
#include "library_file.h"
#include "sound_command_names.h"

namespace kestrawing::perf {

namespace {

// Mid-range readings with the display powered and lit, so every callback takes its shown path.
void set_cruise_readings(host::SimulatorTokens& tokens) {
    namespace t = engine_monitor::engine_monitor_tokens;
    tokens.set(t::power, 1.0);
    tokens.set(t::lights, 1.0);
    for (const auto& engine : t::engines) {
        tokens.set(engine.egt, 1859.67);
        tokens.set(engine.cht, 400.0);
        tokens.set(engine.pressure, 8640.0);
    }
}

// Replaces only the axes that have a callback, so the copy has the same callbacks to dispatch as
// the original.
template <typename Element, typename Callback>
void idle_axes(Element& element, Callback idle) {
    if (element.x_callback) element.x_callback = idle;
    if (element.y_callback) element.y_callback = idle;
}

// The library's handle is not kept, so nothing here can unload it and the returned reference stays
// good. A library without the record is refused before any floor runs.
FloorModuleEntries& load_floor_module(const std::string& path) {
    void* entries = host::library_symbol(host::open_library_file(path), floor_module_record);
    if (!entries) throw std::runtime_error(path + " is no floor module: it lacks " + floor_module_record);
    return *static_cast<FloorModuleEntries*>(entries);
}

}  // namespace

// host_ has to be the first member, since the gauge references are taken from it. The body then
// works in order: services for the floors, readings, the sound gauge's start, and last the
// monitors with their idle copies.
GaugeFrames::GaugeFrames(const std::string& module_path, const std::string& gauge_sound_path,
                         const std::string& floor_module_path)
    : host_(module_path),
      floor_module_(load_floor_module(floor_module_path)),
      sound_gauge_(host_.gauge("Kestrawing_XMLSound")),
      monitors_{&host_.gauge("EDM700_L"), &host_.gauge("EDM700_R")} {
    host::counting_sound_reporter::start();
    host::open_library_file(gauge_sound_path);  // for the life of the program
    // Floors and gauges thus call the same host table; without this the floor module's pointer is
    // null.
    floor_module_.services = &host_.services_table();
    host_.set_recording(false);
    set_cruise_readings(host_.tokens());

    host_.send_service(sound_gauge_, module::gauge_service::pre_initialize);
    std::strcpy(panel_view_active_name_, sound_bridge::panel_view_active_name);
    const std::vector<std::string> names = host::sound_command_names();
    // The buffers are sized for the longest command name, and names must hold at least
    // command_variable_count entries. A longer name added later needs a larger FloorCommand::name.
    for (int i = 0; i < command_variable_count; ++i) std::strcpy(floor_commands_[i].name, names[i].c_str());
    // Found once here, so that command_channels only writes and does no lookups between frames.
    for (int i = 0; i < command_variable_count; ++i)
        command_ids_[i] = host_.named_variables().find(floor_commands_[i].name);
    // The first pre-update binds the stand-in; frames after it find it bound the same way.
    host_.send_service(sound_gauge_, module::gauge_service::pre_update);

    namespace t = engine_monitor::engine_monitor_tokens;
    for (int engine = 0; engine < 2; ++engine) {
        const auto& tokens = t::engines[engine];
        // The floor's own variable records, so its refreshes do not write into the monitor's.
        // Power and lights are shared by both engines and the other three are per engine, which
        // makes five.
        floor_vars_[engine] = {module::module_var(tokens.egt), module::module_var(t::power),
                               module::module_var(tokens.cht), module::module_var(t::lights),
                               module::module_var(tokens.pressure)};
        // Attaches the readouts' text buffers, which direct callback calls then write.
        host_.send_service(*monitors_[engine], module::gauge_service::pre_update);
        host_.evaluate_elements(*monitors_[engine]);
        monitor_callbacks_[engine] = host::element_callbacks(*monitors_[engine]);

        // One idle copy per callback, made in full before any is pointed to.
        std::vector<IdleElement>& idle = idle_elements_[engine];
        // Sized by callbacks, not elements: an element with both an x and a y callback gets two
        // copies.
        idle.resize(monitor_callbacks_[engine].size());
        for (size_t i = 0; i < idle.size(); ++i) {
            const module::ElementHeader& original = *monitor_callbacks_[engine][i].element;
            // Records differ in length by kind, so only the original's own size is copied, and
            // that size must fit in IdleElement.
            std::memcpy(&idle[i], &original, host::element_record_size(original));
            // A kind not handled in these three tests would keep its real callback, and the floor
            // would then include the gauge's work.
            if (original.kind == module::element_kind::string)
                idle[i].string.string_callback = floor_module_.idle_string;
            if (original.kind == module::element_kind::slider) idle_axes(idle[i].slider, floor_module_.idle_slider);
            if (original.kind == module::element_kind::moving_image)
                idle_axes(idle[i].moving_image, floor_module_.idle_moving_image);
        }
        // Stores pointers into idle, so the vector must not be resized after this. Keeping the
        // slot makes the host dispatch each copy as it does the original.
        for (size_t i = 0; i < idle.size(); ++i)
            idle_callbacks_[engine].push_back({&idle[i].header, monitor_callbacks_[engine][i].slot});
    }
}

void GaugeFrames::sound_frame() { host_.send_service(sound_gauge_, module::gauge_service::pre_update); }

// Writes the first count variables and leaves the rest as they are; count must not exceed
// command_variable_count.
void GaugeFrames::command_channels(int count, double command) {
    for (int i = 0; i < count; ++i) host_.named_variables().set(command_ids_[i], command);
}

// Ids, values and the bound pointers are overwritten on each call, so no lookup is saved from one
// frame to the next.
void GaugeFrames::sound_floor() {
    floor_module_.sound_floor(floor_commands_.data(), command_variable_count, panel_view_active_name_,
                              bound_gauge_sound_);
}

// Three calls for each of 201 variables make 603. Each value is written back as read, so the
// host's variables end unchanged. Unlike sound_floor, it neither binds GaugeSound nor publishes
// the panel's visibility.
void GaugeFrames::sound_host_calls() {
    module::HostPanelServices& table = host_.services_table();
    for (FloorCommand& command : floor_commands_) {
        command.id = table.find_named_var(command.name);
        command.value = table.get_named_var(command.id);
    }
    for (const FloorCommand& command : floor_commands_) table.set_named_var(command.id, command.value);
}

// The pre-update comes first, as in a real frame, so the callbacks work on refreshed readings.
void GaugeFrames::monitor_frame(int engine) {
    host_.send_service(*monitors_[engine], module::gauge_service::pre_update);
    for (const host::ElementCallback& callback : monitor_callbacks_[engine]) callback.call();
}

// The idle list has one entry for each real callback, so the dispatch count equals monitor_frame's
// and the difference is the gauge's own work.
void GaugeFrames::monitor_floor(int engine) {
    floor_module_.refresh(floor_vars_[engine].data(), static_cast<int>(floor_vars_[engine].size()));
    for (const host::ElementCallback& callback : idle_callbacks_[engine]) callback.call();
}

// The same five records as monitor_floor, but called from the program and with no callbacks
// dispatched.
void GaugeFrames::monitor_refreshes(int engine) {
    module::HostPanelServices& table = host_.services_table();
    for (module::ModuleVar& var : floor_vars_[engine]) table.refresh_module_var(&var);
}

}  // namespace kestrawing::perf
