/*
 * Defines the sound gauge's one static image, the null-ended element list that holds it, and a
 * callback that takes the host's calls and does nothing.
 */
#include "sound_bridge/sound_gauge.h"

#include "module/gauge_headers.h"

constexpr int32_t sound_gauge_bitmap = 0x100;

StaticImageElement sound_gauge_image = {
    {element_kind::static_image, sound_gauge_bitmap, {0, 0}, {0, 0}, {0, 0}, &sound_gauge_header,
     nullptr, nullptr, nullptr, image_use_transparency | image_use_erase | image_bilinear_colour,
     0, 0},
    {},
};

ElementHeader* sound_gauge_element_list[] = {&sound_gauge_image.common, nullptr};

void KW_STDCALL sound_gauge_callback(GaugeHeader*, int32_t, uint32_t) {}
