// SPDX-License-Identifier: MIT
#pragma once

namespace kestrawing::engine_monitor {
// Where the monitor's columns stand on its 400 × 397 face: the element tree places its bars and
// marks here, and the face picture is drawn to match. Fixed by the shipped file, as the rest of
// the face's geometry in element_tree.cpp.
constexpr int column_left = 94;
constexpr int column_pitch = 31;
constexpr int column_width = 24;
constexpr int bar_top = 120;
constexpr int bar_window_height = 106;
constexpr int bar_bottom = bar_top + bar_window_height - 1;

}  // namespace kestrawing::engine_monitor
