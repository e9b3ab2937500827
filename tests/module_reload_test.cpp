// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "tests/engine_monitor_fixture.h"

namespace {

// Every engine-monitor test relies on a fresh host loading the module afresh.
TEST(ModuleReload, EachLoadStartsFromTheModulesInitialState) {
    // Two passes are needed: the second can only match the first if nothing from the first load
    // survived.
    for (int load = 0; load < 2; ++load) {
        SubstituteHost host(KESTRAWING_MODULE_PATH);
        GaugeHeader& left = host.gauge(engine_1.gauge);
        host.tokens().set(power_token, 1);
        host.tokens().set(engine_1.egt, 1859.67);
        // Evaluated before the first update, so the selection marks still carry the flags they
        // were loaded with.
        const auto before = host.evaluate_elements(left);
        for (size_t i = chain::selection_mark(1); i <= chain::selection_mark(7); ++i)
            EXPECT_EQ(before[i].element->image_flags, 0x40000083u) << "load " << load << " mark " << i;
        host.send_service(left, 6);
        EXPECT_EQ(host.evaluate_elements(left)[chain::egt_readout].text, "   0") << "load " << load;
        // The clicks come last, so any state they change would show up in the next pass.
        ASSERT_TRUE(host.click(left, "eng1_step"));
        ASSERT_TRUE(host.click(left, "eng1_leanfind"));
    }
}

}  // namespace
