/*
 * Defines the module's three gauge headers; only the sound gauge is given an element list and a
 * callback.
 */
#include "module/gauge_headers.h"

#include "sound_bridge/sound_gauge.h"

GaugeHeader sound_gauge_header =
    gauge_header("Kestrawing_XMLSound", sound_gauge_element_list, nullptr, sound_gauge_callback);
GaugeHeader edm700_l_header = gauge_header("EDM700_L", nullptr, nullptr, nullptr);
GaugeHeader edm700_r_header = gauge_header("EDM700_R", nullptr, nullptr, nullptr);
