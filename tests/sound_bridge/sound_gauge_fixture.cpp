// SPDX-License-Identifier: MIT
#include "sound_gauge_fixture.h"

#include <cstdio>

#include "library_file.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

using namespace kestrawing::host;

namespace {

// Builds expected library calls and host call lines, and turns what the host and the sound log
// recorded into the same forms, so tests can compare both with ==. The constructor empties the log
// and ties its clock to the host's call count; the destructor drops leftover library references
// and detaches that clock. Values are printed with 17 significant digits, which keeps different
// finite doubles apart in the lines, and expected and recorded lines share the same formatting
// functions.
std::string number(double value) {
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

}  // namespace

void PrintTo(const LibraryCall& call, std::ostream* out) {
    *out << sound_operation_name(call.operation) << "(\"" << call.path << "\", \"" << call.alias << "\", "
         << call.loop_flag << ")";
}

LibraryCall play(const std::string& path, const std::string& alias, int32_t loop_flag) {
    return {SoundOperation::play, path, alias, loop_flag};
}
// The unused path and loop flag still matter, because == compares all four fields; they have to
// equal what the log holds for a stop.
LibraryCall stop(const std::string& alias) { return {SoundOperation::stop, "", alias, 0}; }
LibraryCall terminate() { return {SoundOperation::terminate, "", "", 0}; }

std::string wave_path(int channel) { return "sound\\Kestra\\SND" + std::to_string(channel) + ".wav"; }
std::string alias(int channel) { return "SND" + std::to_string(channel); }
std::string var_name(int channel) { return "XMLSND" + std::to_string(channel); }

std::string find_line(const std::string& name) { return "find_named_var(" + name + ")"; }
std::string get_line(const std::string& name) { return "get_named_var(" + name + ")"; }
std::string set_line(const std::string& name, double value) {
    return "set_named_var(" + name + ", " + number(value) + ")";
}

SoundGaugeFixture::SoundGaugeFixture() {
    sound_call_log::clear();
    // The clock reads the host through this fixture, so it may only be used while the fixture
    // exists. A sound call made after 405 host calls gets the time 405.
    sound_call_log::set_clock([this] { return static_cast<double>(host.calls().size()); });
}

// Finding the library adds no reference, so each round gives up one. The limit of eight ends the
// loop even if the library stays loaded.
SoundGaugeFixture::~SoundGaugeFixture() {
    // Whatever reference is left, the next test starts with GaugeSound not loaded.
    for (int i = 0; i < 8 && gauge_sound_loaded(); ++i) free_gauge_sound(find_gauge_sound());
    // The log outlives this fixture, and a clock left in place would reach into a destroyed host
    // at the next sound call.
    sound_call_log::set_clock(nullptr);
}

double SoundGaugeFixture::read(const std::string& name) {
    const auto value = host.named_variables().read(name);
    // The failure does not stop the test, and the 0.0 returned could match an expected 0; the
    // recorded failure still makes the test fail.
    if (!value) ADD_FAILURE() << "no named variable " << name;
    return value.value_or(0.0);
}

std::vector<LibraryCall> SoundGaugeFixture::library_calls() const {
    std::vector<LibraryCall> found;
    // Attach and detach are left out, so tests of commands need not know when the library was
    // loaded. The time is dropped too.
    for (const SoundCall& call : sound_call_log::calls())
        if (call.operation != SoundOperation::attach && call.operation != SoundOperation::detach)
            found.push_back({call.operation, call.path, call.alias, call.loop_flag});
    return found;
}

std::vector<std::string> SoundGaugeFixture::host_call_lines() {
    const NamedVariables& variables = host.named_variables();
    auto name_of = [&](int32_t id) {
        // An id outside the table becomes "#" and its number instead of indexing past the end. The
        // sign is checked first, since a negative id would turn into a huge size_t.
        return id >= 0 && static_cast<size_t>(id) < variables.size() ? variables.name_of(id) : "#" + std::to_string(id);
    };
    std::vector<std::string> lines;
    for (const HostCall& call : host.calls()) {
        switch (call.operation) {
            case HostOperation::is_panel_window_visible:
                lines.push_back("is_panel_window_visible(" + std::to_string(call.argument) + ")");
                break;
            case HostOperation::register_named_var: lines.push_back("register_named_var(" + call.name + ")"); break;
            case HostOperation::find_named_var: lines.push_back(find_line(call.name)); break;
            case HostOperation::get_named_var: lines.push_back(get_line(name_of(call.id))); break;
            case HostOperation::set_named_var: lines.push_back(set_line(name_of(call.id), call.value)); break;
            case HostOperation::refresh_module_var:
                lines.push_back("refresh_module_var(" + std::to_string(call.argument) + ")");
                break;
        }
    }
    return lines;
}

// Asked of the platform itself, through the host, not through the module's own library layer,
// so that a fault there cannot hide itself behind the same fault here.
void* find_gauge_sound() { return find_loaded_gauge_sound(); }
#if defined(_WIN32)
// Windows adds .dll to a name without an extension and searches its usual library path.
void* load_gauge_sound() { return LoadLibraryA("GaugeSound"); }
void free_gauge_sound(void* handle) { FreeLibrary(static_cast<HMODULE>(handle)); }
void* load_gauge_sound_from(const char* path) { return LoadLibraryA(path); }
#else
// RTLD_LOCAL keeps the library's symbols out of the global scope, so other lookups in the process
// do not find them by accident.
void* load_gauge_sound() { return dlopen("GaugeSound.so", RTLD_NOW | RTLD_LOCAL); }
void free_gauge_sound(void* handle) { dlclose(handle); }
void* load_gauge_sound_from(const char* path) { return dlopen(path, RTLD_NOW | RTLD_LOCAL); }
#endif
bool gauge_sound_loaded() { return find_gauge_sound() != nullptr; }
