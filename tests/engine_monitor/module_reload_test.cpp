// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "engine_monitor_fixture.h"

using namespace kestrawing::host;

namespace {

// Every engine-monitor test relies on a fresh host loading the module afresh.
TEST(ModuleReload, EachLoadStartsFromTheModulesInitialState) {
    for (int load = 0; load < 2; ++load) {
        SubstituteHost host(KESTRAWING_MODULE_PATH);
        kestrawing::module::GaugeHeader& left = host.gauge(engine_1.gauge);
        host.tokens().set(power_token, 1);
        host.tokens().set(lights_token, 1);
        host.tokens().set(engine_1.egt, 1859.67);
        // Before any pre-update the module's own values stand: power and lighting off, so every
        // element but the background is hidden and none is self-lit.
        for (const MonitorEngine& engine : both_engines) {
            const auto before = host.evaluate_elements(host.gauge(engine.gauge));
            ASSERT_EQ(before.size(), chain::length);
            for (size_t i = 0; i < chain::length; ++i)
                EXPECT_EQ(before[i].element->image_flags, i == chain::background ? 0x83u : 0x40000083u)
                    << "load " << load << " " << engine.gauge << " element " << i;
        }
        host.send_service(left, 6);
        EXPECT_EQ(host.evaluate_elements(left)[chain::egt_readout].text, "   0") << "load " << load;
        ASSERT_TRUE(host.click(left, "eng1_step"));
        ASSERT_TRUE(host.click(left, "eng1_leanfind"));
    }
}

}  // namespace
