// SPDX-License-Identifier: MIT
// The module's bitmap ids, for the resource script and the elements that show them. Plain
// defines, which the resource compilers read as C++ does.
#pragma once

#define KW_BITMAP_SOUND_GAUGE 0x0100
#define KW_BITMAP_MONITOR_FACE 0x1000
#define KW_BITMAP_SELECTION_MARK 0x1100
#define KW_BITMAP_EGT_BAR 0x1200
#define KW_BITMAP_EGT_BAR_WINDOW 0x1201
#define KW_BITMAP_LEAN_FIND 0x1400
#define KW_BITMAP_CHT_MARK 0x1500
#define KW_BITMAP_CHT_MARK_WINDOW 0x1501
#define KW_BITMAP_MONITOR_FACE_DIM 0xAC40
