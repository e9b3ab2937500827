// SPDX-License-Identifier: MIT
// Arbitrary simulator values, clicks, service codes and element-callback orders for both engine
// monitors: no callback writes beyond its own record's two flag bits and its text buffer, and no
// update or click writes any element record.
#include <fuzzer/FuzzedDataProvider.h>

#include "engine_monitor_tokens.h"
#include "fuzz_doubles.h"
#include "fuzz_panel.h"

namespace {

int32_t fuzz_token(FuzzedDataProvider& data) {
    namespace t = kestrawing::engine_monitor::engine_monitor_tokens;
    const int32_t tokens[] = {
        t::power,          t::lights,         t::engines[0].egt,     t::engines[0].cht, t::engines[0].pressure,
        t::engines[1].egt, t::engines[1].cht, t::engines[1].pressure};
    return data.PickValueInArray(tokens);
}

const char* const buttons[2][2] = {{"eng1_step", "eng1_leanfind"}, {"eng2_step", "eng2_leanfind"}};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    FuzzedDataProvider data(bytes, size);
    FuzzPanel& panel = FuzzPanel::instance();
    while (data.remaining_bytes() > 0) {
        const int monitor = data.ConsumeIntegralInRange(1, 2);
        switch (data.ConsumeIntegralInRange(0, 6)) {
            case 0: panel.set_token(fuzz_token(data), fuzz_double(data)); break;
            case 1: panel.send_service(monitor, kestrawing::module::gauge_service::pre_update); break;
            case 2: panel.send_service(monitor, data.ConsumeIntegral<int32_t>()); break;
            case 3: panel.click_button(monitor, buttons[monitor - 1][data.ConsumeBool()]); break;
            case 4: {
                const kestrawing::module::PixelPoint point{data.ConsumeIntegralInRange(-20, 420),
                                                           data.ConsumeIntegralInRange(-20, 420)};
                panel.click(monitor, point, data.ConsumeIntegral<uint32_t>());
                break;
            }
            case 5: panel.call_element_callback(data.ConsumeIntegral<size_t>()); break;
            case 6: panel.evaluate_elements(monitor); break;
        }
    }
    return 0;
}
