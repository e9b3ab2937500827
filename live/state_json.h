// SPDX-License-Identifier: MIT
#pragma once
#include <nlohmann/json.hpp>

#include "driver/scenario_driver.h"
#include "host/sound_trace.h"
#include "render/bitmap_set.h"

// An evaluated gauge as the page and the HTTP interface show it: per element what the element
// trace says (kind, bitmap, position, flags, values, text), the flags' bits by name and the box
// it covers on the face, in pixels of the gauge.
nlohmann::json gauge_json(const GaugeFrame& gauge, const BitmapSet& bitmaps);

// "transparent", "erase", "bright", "bilinear", "hidden"; other bits as 0x........
nlohmann::json flag_names(uint32_t flags);

nlohmann::json sound_call_json(const SoundCall& call, size_t index);
