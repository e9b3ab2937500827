// SPDX-License-Identifier: MIT
#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#include "floor_module.h"

#include "dynamic_library.h"
#include "sound_library_name.h"

// Named here because services() reads it, while its initial values at the end need the functions
// in between.
KW_EXPORT FloorModuleEntries floor_module_entries;

namespace {

// bound[1] to bound[3] follow this order; bound[0] is the library.
constexpr const char* gauge_sound_exports[] = {"GaugePlaySound", "GaugeStopSound", "TerminateSounds"};

// The pointer starts null, so the host must set it before it calls sound_floor or refresh.
kestrawing::module::HostPanelServices& services() { return *floor_module_entries.services; }

// Only finds a library that is already loaded. If there is none, all four entries become null and
// the floor still runs.
void bind_gauge_sound(void** bound) {
    kestrawing::module::dynamic_library::Handle library =
        kestrawing::module::dynamic_library::get_module_handle(kestrawing::sound_bridge::sound_library_name);
    bound[0] = library;
    for (int i = 0; i < 3; ++i)
        bound[i + 1] =
            library ? kestrawing::module::dynamic_library::get_proc_address(library, gauge_sound_exports[i]) : nullptr;
}

// Every command is found and read before the first is written back. With 201 commands that is 3
// host calls for the panel, 402 for finding and reading, and 201 writes: 606.
void sound_floor(FloorCommand* commands, int count, const char* panel_view_active_name, void** bound) {
    bind_gauge_sound(bound);
    const double visible = services().is_panel_window_visible(0) != 0 ? 1.0 : 0.0;
    services().set_named_var(services().find_named_var(panel_view_active_name), visible);
    for (int i = 0; i < count; ++i) {
        commands[i].id = services().find_named_var(commands[i].name);
        commands[i].value = services().get_named_var(commands[i].id);
    }
    for (int i = 0; i < count; ++i) services().set_named_var(commands[i].id, commands[i].value);
}

void refresh(kestrawing::module::ModuleVar* vars, int count) {
    for (int i = 0; i < count; ++i) services().refresh_module_var(&vars[i]);
}

// One instance per element type, so each matches its callback's signature and calling convention.
template <typename Element>
double KW_STDCALL no_work(Element*) {
    return 0.0;
}

}  // namespace

FloorModuleEntries floor_module_entries = {nullptr,
                                           sound_floor,
                                           refresh,
                                           no_work<kestrawing::module::StringElement>,
                                           no_work<kestrawing::module::SliderElement>,
                                           no_work<kestrawing::module::MovingImageElement>};
