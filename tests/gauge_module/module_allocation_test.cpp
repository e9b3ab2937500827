// SPDX-License-Identifier: MIT
// The module allocates nothing at run time: every frame of every gauge, with the host's own
// recording off, makes no heap allocation inside the module's callbacks.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "allocation_counter.h"
#include "counting_sound_reporter.h"
#include "element_callbacks.h"
#include "engine_monitor_tokens.h"
#include "mouse_areas.h"
#include "substitute_host.h"

using namespace kestrawing::host;

namespace {

constexpr double nan_value = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

// Each test starts on a warmed-up host: SetUp turns recording off, lets the sound library load,
// attaches the text buffers and gathers the callbacks and mouse handlers. The tests then open an
// AllocationCount around the module calls alone, so whatever it counts belongs to a frame or a
// press and not to preparation.
class ModuleAllocations : public ::testing::Test {
protected:
    // The stand-in loaded first, so the bridge finds it as one another component loaded.
    static void SetUpTestSuite() {
        counting_sound_reporter::start();
        // The handle is checked but not kept, so no code here closes the library and it stays
        // loaded for every test of the suite.
        ASSERT_NE(dlopen(KESTRAWING_GAUGE_SOUND_PATH, RTLD_NOW), nullptr);
    }

    void SetUp() override {
        host.set_recording(false);
        set_readings(1859.67, 1.0, 1.0, 400.0, 8640.0);
        host.send_service(sound, kestrawing::module::gauge_service::pre_initialize);
        // The first pre-update loads the sound library: the loader's work, not a frame's.
        host.send_service(sound, kestrawing::module::gauge_service::pre_update);
        // The vectors grow here, outside any count; the tests later only walk them. An area's kind
        // is tested before its target is read as a handler, and a child area with a null handler
        // is passed over, so ButtonPressesAllocateNothing can call each entry unchecked.
        for (kestrawing::module::GaugeHeader* monitor : monitors) {
            host.evaluate_elements(*monitor);  // attaches the readouts' text buffers
            for (const ElementCallback& callback : element_callbacks(*monitor)) callbacks.push_back(callback);
            for (const auto& area : resolve_mouse_areas(monitor->mouse_areas, default_gauge_box))
                if (area.record->kind == kestrawing::module::mouse_area_kind::child && area.record->target.handler)
                    handlers.push_back(area.record->target.handler);
        }
    }

    void set_readings(double egt, double power, double lights, double cht, double pressure) {
        namespace t = kestrawing::engine_monitor::engine_monitor_tokens;
        host.tokens().set(t::power, power);
        host.tokens().set(t::lights, lights);
        for (const auto& engine : t::engines) {
            host.tokens().set(engine.egt, egt);
            host.tokens().set(engine.cht, cht);
            host.tokens().set(engine.pressure, pressure);
        }
    }

    // Counting begins when AllocationCount is constructed, so it covers the pre-update of both
    // monitors and then each gathered callback, in that order.
    size_t allocations_in_monitor_frames() {
        AllocationCount count;
        for (kestrawing::module::GaugeHeader* monitor : monitors)
            host.send_service(*monitor, kestrawing::module::gauge_service::pre_update);
        for (const ElementCallback& callback : callbacks) callback.call();
        return count.allocations();
    }

    // Must stay the first member: sound and monitors are initialised from it, and members are
    // initialised in the order they are declared.
    SubstituteHost host{KESTRAWING_MODULE_PATH};
    kestrawing::module::GaugeHeader& sound = host.gauge("Kestrawing_XMLSound");
    kestrawing::module::GaugeHeader* monitors[2] = {&host.gauge("EDM700_L"), &host.gauge("EDM700_R")};
    std::vector<ElementCallback> callbacks;
    std::vector<kestrawing::module::MouseHandler> handlers;
};

// Guards the other tests: a counter that missed the libraries' allocations would report 0 and let
// them all pass. A string of 200 characters is too long for the in-object buffer, so it has to
// come from the heap.
TEST_F(ModuleAllocations, CounterSeesAllocationsOfLoadedLibraries) {
    ASSERT_TRUE(allocation_hook_reaches_loaded_libraries());
    AllocationCount count;
    const std::string made_here(200, 'x');
    EXPECT_GT(count.allocations(), 0u);
}

struct SoundFrameCase {
    const char* what;
    std::vector<std::pair<std::string, double>> commands;
    int library_calls;  // shows the commands were carried out, not skipped
};

TEST_F(ModuleAllocations, SoundBridgeFrameAllocatesNothing) {
    std::vector<std::pair<std::string, double>> every_channel;
    // The 200 names are built before any count starts, so their strings are not charged to a
    // frame.
    for (int n = 1; n <= 200; ++n) every_channel.emplace_back("XMLSND" + std::to_string(n), 1.0);
    const SoundFrameCase cases[] = {
        {"no command pending", {}, 0},
        {"play once", {{"XMLSND7", 1.0}}, 1},
        {"play looped", {{"XMLSND200", 2.0}}, 1},
        {"stop", {{"XMLSND1", 3.0}}, 1},
        {"stop all", {{"XMLStopSND", 1.0}}, 1},
        {"values that are no command", {{"XMLSND3", nan_value}, {"XMLSND4", -infinity}}, 0},
        {"all 200 channels commanded", every_channel, 200},
    };
    for (const SoundFrameCase& frame : cases) {
        // The writes and the reset come before the count, which leaves the frame alone to be
        // measured. The cases share one host, so a command still pending from an earlier case
        // would raise the next one's report count: play looped expects 1, not 2.
        for (const auto& [name, value] : frame.commands) host.named_variables().write(name, value);
        counting_sound_reporter::reset();
        AllocationCount count;
        host.send_service(sound, kestrawing::module::gauge_service::pre_update);
        EXPECT_EQ(count.allocations(), 0u) << frame.what;
        EXPECT_EQ(counting_sound_reporter::reports(), frame.library_calls) << frame.what;
    }
}

// The fields stand in the order of set_readings' parameters.
struct MonitorReadings {
    const char* what;
    double egt, power, lights, cht, pressure;
};

// Odd readings are where formatting might reach for memory: 1e300 written out in full has 301
// digits, far more than a short string holds in place.
TEST_F(ModuleAllocations, EngineMonitorFramesAllocateNothing) {
    const MonitorReadings cases[] = {
        {"cruise, lit", 1859.67, 1.0, 1.0, 400.0, 8640.0},
        {"powered off", 1859.67, 0.0, 0.0, 400.0, 8640.0},
        {"values that are not numbers", nan_value, nan_value, nan_value, nan_value, nan_value},
        {"infinities", infinity, 0.5, 1.0, -infinity, infinity},
        {"readouts wider than their fields", 1e300, 1.0, 1.0, -1e300, 1e300},
    };
    for (const MonitorReadings& r : cases) {
        set_readings(r.egt, r.power, r.lights, r.cht, r.pressure);
        EXPECT_EQ(allocations_in_monitor_frames(), 0u) << r.what;
    }
}

TEST_F(ModuleAllocations, ButtonPressesAllocateNothing) {
    kestrawing::module::PixelPoint point{0, 0};
    // One count spans all 16 rounds; in each round every handler is called once with the same
    // point.
    AllocationCount count;
    // Enough presses to take each monitor's selection round and lean-find both ways.
    for (int press = 0; press < 16; ++press)
        for (kestrawing::module::MouseHandler handler : handlers)
            handler(&point, kestrawing::module::mouse_left_single_click);
    EXPECT_EQ(count.allocations(), 0u);
}

}  // namespace
