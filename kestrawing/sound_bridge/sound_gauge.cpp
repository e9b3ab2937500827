// SPDX-License-Identifier: MIT
#include "sound_gauge.h"

#include "resource_ids.h"
#include "sound_channels.h"
#include "sound_library.h"
#include "sound_variables.h"

namespace kestrawing::sound_bridge {

// Drives the sound bridge from the host's service calls: pre-initialize registers the named
// variables, pre-update binds the library before running the channel commands, and pre-kill ends
// all sounds and gives up the module's own library reference.
constexpr int32_t sound_gauge_bitmap = KW_BITMAP_SOUND_GAUGE;

module::StaticImageElement sound_gauge_image = {
    module::element_header(module::element_kind::static_image, sound_gauge_bitmap, {0, 0}, &sound_gauge_header),
    {},
};

module::ElementHeader* sound_gauge_element_list[] = {&sound_gauge_image.common, nullptr};

void KW_STDCALL sound_gauge_callback(module::GaugeHeader*, int32_t service, uintptr_t) {
    switch (service) {
        case module::gauge_service::pre_initialize: register_sound_variables(); break;
        case module::gauge_service::pre_update:
            // Bound afresh every time: another placement's pre-kill may have unloaded the library.
            bind_sound_library();
            publish_panel_view_active();
            // A command whose library entry is null keeps its value for the next update.
            run_sound_channels();
            break;
        // Binds again itself, so it needs no earlier pre-update.
        case module::gauge_service::pre_kill: release_sound_library(); break;
        default: break;
    }
}

module::GaugeHeader sound_gauge_header =
    module::gauge_header("Kestrawing_XMLSound", sound_gauge_element_list, nullptr, sound_gauge_callback);

}  // namespace kestrawing::sound_bridge
