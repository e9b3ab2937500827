// SPDX-License-Identifier: MIT
#pragma once
#include "module/element_records.h"
#include "module/gauge_header.h"

// The bridge's gauge header, which its element points back to; the module's gauge registry
// defines it beside the others and lists it in Linkage.
extern GaugeHeader sound_gauge_header;

// The sound bridge's picture: one static image, a white square.
extern StaticImageElement sound_gauge_image;
extern ElementHeader* sound_gauge_element_list[];

void KW_STDCALL sound_gauge_callback(GaugeHeader* gauge, int32_t service, uintptr_t extra);
