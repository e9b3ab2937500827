// SPDX-License-Identifier: MIT
#include "fuzz_panel.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <dlfcn.h>

#include "counting_sound_reporter.h"
#include "element_evaluation.h"
#include "element_snapshot.h"
#include "sound_channels.h"
#include "sound_command_names.h"

using namespace kestrawing::host;

namespace {

// Aborting runs no destructors and need not flush open streams, so the message goes to stderr,
// which is not fully buffered, and is out before the process dies.
[[noreturn]] void broken(const std::string& what) {
    std::fprintf(stderr, "invariant broken: %s\n", what.c_str());
    std::abort();
}

// Compares representations, not numbers: a NaN matches itself only with the same sign and payload,
// and 0.0 differs from -0.0. With == both answers would be reversed.
bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The last index is the stop-all variable, which knows a single command value; each other index
// takes play once, play looped or stop. A NaN equals none of them, so it never counts as a
// command.
bool is_command(int index, double value) {
    using namespace kestrawing::sound_bridge;
    if (index == FuzzPanel::command_variable_count - 1) return value == stop_all_command_value::stop_all;
    return value == sound_command::play_once || value == sound_command::play_looped || value == sound_command::stop;
}

// Loaded first and never unloaded, whatever the bridge's pre-kill releases: libFuzzer keeps
// pointers into every instrumented library it has seen.
void* load_gauge_sound() {
    counting_sound_reporter::start();
    // RTLD_NOW resolves the library's functions here, so a missing symbol fails at startup and not
    // in the middle of a fuzz input.
    void* library = dlopen(KESTRAWING_GAUGE_SOUND_PATH, RTLD_NOW | RTLD_NODELETE);
    if (!library) {
        std::fprintf(stderr, "cannot load %s\n", KESTRAWING_GAUGE_SOUND_PATH);
        std::abort();
    }
    return library;
}

// Only a broken invariant needs a name.
std::string variable_name(int index) { return sound_command_names()[static_cast<size_t>(index)]; }

}  // namespace

FuzzPanel& FuzzPanel::instance() {
    // Built on the first call and kept for the life of the process, so variables, tokens and
    // monitor state carry over from one fuzz input to the next.
    static FuzzPanel panel;
    return panel;
}

// Members are initialised in the order the class declares them: the sound library is loaded before
// the host gets the module, and gauges_ comes last because it points into host_. Reordering the
// declarations would break this.
FuzzPanel::FuzzPanel()
    : gauge_sound_(load_gauge_sound()),
      host_(KESTRAWING_MODULE_PATH),
      gauges_{&host_.gauge("Kestrawing_XMLSound"), &host_.gauge("EDM700_L"), &host_.gauge("EDM700_R")} {
    host_.set_recording(false);
    // Goes straight to the host because this class's send_service reads the named variables
    // through ids that are not registered yet.
    host_.send_service(*gauges_[0], kestrawing::module::gauge_service::pre_initialize);
    const std::vector<std::string> names = sound_command_names();
    // Position i in the name list, in command_ids_ and in variable_name must mean the same
    // variable.
    for (int i = 0; i < command_variable_count; ++i) command_ids_[i] = host_.named_variables().register_name(names[i]);
    panel_view_active_id_ = host_.named_variables().register_name(kestrawing::sound_bridge::panel_view_active_name);
    // The baseline for check_declared_flags has to be taken before the first evaluation below,
    // while the flags are still as declared.
    for (kestrawing::module::GaugeHeader* gauge : gauges_)
        for (const kestrawing::module::ElementHeader* element : ElementEvaluator::drawing_order(*gauge))
            declared_flags_.emplace_back(element, element->image_flags);
    for (int monitor = 1; monitor <= 2; ++monitor) {
        host_.evaluate_elements(*gauges_[monitor]);  // attaches the readouts' text buffers
        for (const ElementCallback& callback : element_callbacks(*gauges_[monitor])) callbacks_.push_back(callback);
    }
}

void FuzzPanel::set_command(int index, double value) { host_.named_variables().set(command_ids_[index], value); }

FuzzPanel::NamedValues FuzzPanel::named_values() {
    NamedValues values{};
    for (int i = 0; i < command_variable_count; ++i) values.commands[i] = host_.named_variables().get(command_ids_[i]);
    values.panel_view_active = host_.named_variables().get(panel_view_active_id_);
    return values;
}

// Works from the values before the update, since an acknowledged command no longer shows
// afterwards. With play_once in two variables and a NaN in a third, exactly two library calls are
// expected, the two variables must read 0, and the NaN must keep its bits.
void FuzzPanel::check_commands_carried_out(const NamedValues& before, const NamedValues& after,
                                           int library_calls) const {
    int commands = 0;
    for (int i = 0; i < command_variable_count; ++i) commands += is_command(i, before.commands[i]);
    if (library_calls != commands)
        broken(std::to_string(commands) + " commands made " + std::to_string(library_calls) +
               " calls of the sound library");
    for (int i = 0; i < command_variable_count; ++i) {
        const double was = before.commands[i];
        const double now = after.commands[i];
        if (is_command(i, was)) {
            if (now != 0.0) broken(variable_name(i) + ": a command was not acknowledged with 0");
        } else if (!same_bits(was, now)) {
            broken(variable_name(i) + ": a value that is no command was not written back as it was");
        }
    }
    // Any nonzero window result counts as visible, so -5 expects 1.0. The bitwise comparison also
    // rejects a -0.0 for hidden.
    const double visible = panel_window_visible_ != 0 ? 1.0 : 0.0;
    if (!same_bits(after.panel_view_active, visible))
        broken("PanelViewActive does not say whether the panel window is visible");
}

// Bits are compared because an untouched NaN would look changed under !=.
void FuzzPanel::check_named_values_unchanged(const NamedValues& before, const NamedValues& after) const {
    for (int i = 0; i < command_variable_count; ++i)
        if (!same_bits(before.commands[i], after.commands[i]))
            broken(variable_name(i) + " changed outside the sound bridge's pre-update");
    if (!same_bits(before.panel_view_active, after.panel_view_active))
        broken("PanelViewActive changed outside the sound bridge's pre-update");
}

// Both sides are masked, so toggling image_bright passes while any other flipped bit aborts.
void FuzzPanel::check_declared_flags(const char* after_what) const {
    constexpr uint32_t callback_bits = kestrawing::module::image_bright | kestrawing::module::image_hidden;
    for (const auto& [element, flags] : declared_flags_)
        if ((element->image_flags & ~callback_bits) != (flags & ~callback_bits))
            broken(std::string("an element's flags beyond its two callback bits changed after ") + after_what);
}

// The counter is reset right before the call, so it holds only what this service caused. The gauge
// must be 0 to 2, as it indexes gauges_ unchecked.
void FuzzPanel::send_service(int gauge, int32_t service) {
    const NamedValues before = named_values();
    const ElementSnapshot records(gauges_);
    counting_sound_reporter::reset();
    host_.send_service(*gauges_[gauge], service);
    const int library_calls = counting_sound_reporter::reports();
    const NamedValues after = named_values();
    if (gauge == 0 && service == kestrawing::module::gauge_service::pre_update) {
        check_commands_carried_out(before, after, library_calls);
    } else {
        check_named_values_unchanged(before, after);
        // Only the bridge's pre-kill ends the sounds; nothing else calls the library.
        const int expected = gauge == 0 && service == kestrawing::module::gauge_service::pre_kill ? 1 : 0;
        if (library_calls != expected)
            broken("service " + std::to_string(service) + " made " + std::to_string(library_calls) +
                   " calls of the sound library");
    }
    // With nullptr no element is excused: a service may not touch even the two callback bits.
    if (const std::string change = records.changes_beyond(nullptr); !change.empty())
        broken("service " + std::to_string(service) + " wrote an element record: " + change);
}

void FuzzPanel::click(int monitor, kestrawing::module::PixelPoint point, uint32_t mouse_flags) {
    const NamedValues before = named_values();
    const ElementSnapshot records(gauges_);
    host_.click(*gauges_[monitor], point, mouse_flags);
    check_named_values_unchanged(before, named_values());
    if (const std::string change = records.changes_beyond(nullptr); !change.empty())
        broken("a click wrote an element record: " + change);
}

// Only the element records are checked here; unlike click, the named variables are not compared.
void FuzzPanel::click_button(int monitor, const char* tooltip) {
    const ElementSnapshot records(gauges_);
    host_.click(*gauges_[monitor], tooltip);
    if (const std::string change = records.changes_beyond(nullptr); !change.empty())
        broken(std::string("pressing ") + tooltip + " wrote an element record: " + change);
}

// The index wraps, so any number picks a callback: with 10 of them, 23 runs number 3. The empty
// check also keeps the modulo from dividing by zero.
void FuzzPanel::call_element_callback(size_t index) {
    if (callbacks_.empty()) return;
    const ElementCallback& callback = callbacks_[index % callbacks_.size()];
    const NamedValues before = named_values();
    const ElementSnapshot records(gauges_);
    callback.call();
    check_named_values_unchanged(before, named_values());
    if (const std::string change = records.changes_beyond(callback.element); !change.empty())
        broken("an element callback wrote beyond its two flag bits: " + change);
    if (!host_.text_buffers_intact()) broken("a readout wrote past its text buffer");
    check_declared_flags("an element callback");
    // The kind has to be tested before the cast, since only string elements have the text and
    // char_count read below.
    if (callback.element->kind == kestrawing::module::element_kind::string) {
        const auto& string = *reinterpret_cast<const kestrawing::module::StringElement*>(callback.element);
        // The buffer is taken as char_count characters plus a NUL. With a char_count of 8, at most
        // 9 bytes are examined: a full 8-character text gives 8 and passes, while 9 means no NUL
        // was found.
        if (strnlen(string.text, string.char_count + 1u) > string.char_count)
            broken("a readout left its text without a NUL inside the buffer");
    }
}

// A snapshot can excuse the flag bits of one element only, so an evaluation of the whole gauge is
// checked against the declared flags instead.
void FuzzPanel::evaluate_elements(int gauge) {
    host_.evaluate_elements(*gauges_[gauge]);
    if (!host_.text_buffers_intact()) broken("a readout wrote past its text buffer");
    check_declared_flags("an evaluation");
}
