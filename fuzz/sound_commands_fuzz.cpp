// SPDX-License-Identifier: MIT
// Arbitrary values in the sound bridge's command variables, arbitrary panel-window results and
// service codes for any gauge: commands are acknowledged only when they are commands, and
// everything else is written back bit for bit.
#include <fuzzer/FuzzedDataProvider.h>

#include "fuzz_doubles.h"
#include "fuzz_panel.h"

namespace {

int32_t fuzz_service(FuzzedDataProvider& data) {
    const int32_t lifecycle[] = {4, 6, 6, 6, 12};
    return data.ConsumeBool() ? data.PickValueInArray(lifecycle) : data.ConsumeIntegral<int32_t>();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    FuzzedDataProvider data(bytes, size);
    FuzzPanel& panel = FuzzPanel::instance();
    while (data.remaining_bytes() > 0) {
        switch (data.ConsumeIntegralInRange(0, 3)) {
            case 0: {
                const int index = data.ConsumeIntegralInRange(0, FuzzPanel::command_variable_count - 1);
                panel.set_command(index, fuzz_double(data));
                break;
            }
            case 1: panel.set_panel_window_visible(data.ConsumeIntegral<int32_t>()); break;
            case 2: panel.send_service(0, kestrawing::module::gauge_service::pre_update); break;
            case 3: panel.send_service(data.ConsumeIntegralInRange(0, 2), fuzz_service(data)); break;
        }
    }
    return 0;
}
