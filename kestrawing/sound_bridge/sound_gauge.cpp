// SPDX-License-Identifier: MIT
#include "sound_bridge/sound_gauge.h"

#include "resources/resource_ids.h"
#include "sound_bridge/panel_view_active.h"
#include "sound_bridge/sound_channel_cycle.h"
#include "sound_bridge/sound_library_binding.h"
#include "sound_bridge/sound_variables.h"

constexpr int32_t sound_gauge_bitmap = KW_BITMAP_SOUND_GAUGE;

// The element header's fields packed in the host's order.
// clang-format off
StaticImageElement sound_gauge_image = {
    {element_kind::static_image, sound_gauge_bitmap, {0, 0}, {0, 0}, {0, 0}, &sound_gauge_header,
     nullptr, nullptr, nullptr, image_use_transparency | image_use_erase | image_bilinear_colour,
     0, 0},
    {},
};
// clang-format on

ElementHeader* sound_gauge_element_list[] = {&sound_gauge_image.common, nullptr};

void KW_STDCALL sound_gauge_callback(GaugeHeader*, int32_t service, uintptr_t) {
    switch (service) {
        case gauge_service::pre_initialize: register_sound_variables(); break;
        case gauge_service::pre_update:
            // Bound afresh every time: another placement's pre-kill may have unloaded the library.
            bind_sound_library();
            publish_panel_view_active();
            run_sound_channels();
            break;
        case gauge_service::pre_kill: release_sound_library(); break;
        default: break;
    }
}
