// SPDX-License-Identifier: MIT
#pragma once
#include "element_records.h"
#include "gauge_header.h"

namespace kestrawing::sound_bridge {

// The bridge's gauge header, which its element points back to; the module's gauge registry
// lists it in Linkage.
extern module::GaugeHeader sound_gauge_header;

// The sound bridge's picture: one static image, a white square.
extern module::StaticImageElement sound_gauge_image;
extern module::ElementHeader* sound_gauge_element_list[];

void KW_STDCALL sound_gauge_callback(module::GaugeHeader* gauge, int32_t service, uintptr_t extra);

}  // namespace kestrawing::sound_bridge
