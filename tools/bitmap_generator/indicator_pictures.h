// SPDX-License-Identifier: MIT
#pragma once
#include "bmp_writer.h"

namespace kestrawing::bitmap_generator {

// The small 8-bit pictures: the sound gauge's blank square and the engine monitor's moving
// and switched indicators. Index 0 is pure black wherever the host must draw nothing.

IndexedPicture sound_gauge_picture();     // 0x100
IndexedPicture selection_mark_picture();  // 0x1100
IndexedPicture egt_bar_picture();         // 0x1200
IndexedPicture bar_mask_picture();        // 0x1201 and 0x1501
IndexedPicture lean_find_picture();       // 0x1400
IndexedPicture cht_mark_picture();        // 0x1500

}  // namespace kestrawing::bitmap_generator
