// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "packed_field.h"
#include "services_relay.h"
#include "sound_export_decoys.h"
#include "sound_gauge_fixture.h"

using namespace kestrawing::host;

namespace {

using SoundGauge = SoundGaugeFixture;
using SoundLibraryLifecycle = SoundGaugeFixture;

// Sends the sound gauge its services and checks the exact sequence of host calls, library calls,
// loads and unloads that follows. Pre-initialize registers the variables, each pre-update makes
// sure the library is loaded and carries out commands, and pre-kill ends all sounds and gives up
// the module's own reference. The sound log keeps attach and detach beside the commands;
// operations() returns them all in order, while library_calls() leaves loading out. The lifecycle
// tests take and free references of their own to see whose reference keeps the library loaded.
std::vector<SoundOperation> operations() {
    std::vector<SoundOperation> found;
    for (const SoundCall& call : sound_call_log::calls()) found.push_back(call.operation);
    return found;
}

class SoundGaugeIgnoredService : public SoundGaugeFixture, public ::testing::WithParamInterface<int32_t> {};

// Runs the same check twice: first before pre-initialize with the library unloaded, then with
// everything set up. The first round shows that the code loads nothing, the second that it neither
// unloads the library nor touches a waiting command.
TEST_P(SoundGaugeIgnoredService, MakesNoHostCallNoLibraryCallAndChangesNothing) {
    write("XMLSND1", 1.0);
    host.clear_calls();
    send(GetParam());
    EXPECT_TRUE(host.calls().empty());
    EXPECT_TRUE(sound_call_log::calls().empty());
    EXPECT_FALSE(gauge_sound_loaded());

    pre_initialize();
    pre_update();
    // An update acknowledges a command by setting it to 0, so a fresh one is needed for the second
    // round to leave alone.
    write("XMLSND1", 1.0);
    host.clear_calls();
    sound_call_log::clear();
    send(GetParam());
    EXPECT_TRUE(host.calls().empty());
    EXPECT_TRUE(sound_call_log::calls().empty());
    EXPECT_TRUE(gauge_sound_loaded());
    EXPECT_EQ(read("XMLSND1"), 1.0);
}

// The direct neighbours of the handled codes 4, 6 and 12 are among these, along with a negative
// code and the largest 32-bit one.
INSTANTIATE_TEST_SUITE_P(Codes, SoundGaugeIgnoredService,
                         ::testing::Values(0, 1, 2, 3, 5, 7, 8, 11, 13, -1, 0x7FFFFFFF));

// The record as loaded, before any host has drawn it: one white square and nothing else.
TEST_F(SoundGauge, ElementListIsOneStaticImageOfBitmap0x100) {
    ASSERT_NE(value_of(gauge.element_list), nullptr);
    // Both pointer checks are fatal, because the lines below read through them.
    ASSERT_NE(gauge.element_list[0], nullptr);
    EXPECT_EQ(gauge.element_list[1], nullptr) << "a list of exactly one";
    const auto& image = *reinterpret_cast<const kestrawing::module::StaticImageElement*>(gauge.element_list[0]);
    EXPECT_EQ(image.common.kind, 0);
    EXPECT_EQ(image.common.bitmap_id, 0x100);
    EXPECT_EQ(image.common.position.x, 0);
    EXPECT_EQ(image.common.position.y, 0);
    EXPECT_EQ(image.common.offset.x, 0);
    EXPECT_EQ(image.common.offset.y, 0);
    // The element must point back at this very gauge record, not at a copy of it.
    EXPECT_EQ(image.common.gauge, &gauge);
    EXPECT_EQ(image.common.previous_element, nullptr);
    EXPECT_EQ(image.common.next_elements, nullptr);
    EXPECT_EQ(image.common.failure_records, nullptr);
    EXPECT_EQ(image.common.image_flags, 0x83u);
    EXPECT_EQ(image.common.special_flags, 0u);
    for (size_t i = 0; i < sizeof image.host_runtime / sizeof(void*); ++i)
        EXPECT_EQ(value_of(image.host_runtime[i]), nullptr);
}

// The host may replace its table at any time: the rest of the update, from the next call on,
// must go through the new one.
TEST_F(SoundGauge, EveryHostCallReadsTheServicesTableAfresh) {
    // Registration runs before the relay is in place, so the relay counts below belong to the
    // update alone.
    pre_initialize();
    ServicesRelay& first = services_relay(0, host);
    ServicesRelay& second = services_relay(1, host);
    // The first relay puts the second in its place during its first call, so the switch falls in
    // the middle of the update.
    first.hand_over = &second;
    relay_through(host, first);
    write("XMLSND5", 1.0);
    host.clear_calls();
    pre_update();
    // One call through the first table, the window query, and the rest through the second: of the
    // 606 calls in an update that makes 605. A table pointer kept from the start would send all of
    // them through the first.
    EXPECT_EQ(first.calls, 1);
    EXPECT_EQ(second.calls, static_cast<int>(host.calls().size()) - 1);
    EXPECT_EQ(library_calls(), (std::vector<LibraryCall>{play(wave_path(5), "", 0)}));
    EXPECT_EQ(read("XMLSND5"), 0.0);
}

// 202 registrations in all: PanelViewActive, the 200 channels in ascending order, then XMLStopSND.
// Tests that compare whole call lists depend on this order.
TEST_F(SoundGauge, PreInitializeRegistersTheVariablesInOrderAndLeavesTheLibraryAlone) {
    pre_initialize();
    std::vector<std::string> expected = {"register_named_var(PanelViewActive)"};
    for (int n = 1; n <= 200; ++n) expected.push_back("register_named_var(" + var_name(n) + ")");
    expected.push_back("register_named_var(XMLStopSND)");
    EXPECT_EQ(host_call_lines(), expected);
    EXPECT_TRUE(sound_call_log::calls().empty());
    EXPECT_FALSE(gauge_sound_loaded());
}

TEST_F(SoundGauge, PreUpdateBindsPublishesReadsAllDispatchesThenWritesAll) {
    pre_initialize();
    write("XMLSND5", 2.0);
    write("XMLStopSND", 1.0);
    // Sets the host's call count back to 0, which is also the time the sound log stamps on the
    // next library call.
    host.clear_calls();
    pre_update();

    std::vector<std::string> expected = {"is_panel_window_visible(0)", find_line("PanelViewActive"),
                                         set_line("PanelViewActive", 1.0)};
    for (int n = 1; n <= 200; ++n) {
        expected.push_back(find_line(var_name(n)));
        expected.push_back(get_line(var_name(n)));
    }
    expected.push_back(find_line("XMLStopSND"));
    expected.push_back(get_line("XMLStopSND"));
    // 405 calls: 3 for the panel view, 2 for each of the 200 channels and 2 for XMLStopSND.
    const double after_reads = static_cast<double>(expected.size());
    // Every channel is written back, not only channel 5 with its command; the idle ones get the 0
    // they were read with.
    for (int n = 1; n <= 200; ++n) expected.push_back(set_line(var_name(n), 0.0));
    expected.push_back(set_line("XMLStopSND", 0.0));
    EXPECT_EQ(host_call_lines(), expected);

    // Each sound call is stamped with the number of host calls before it: the library is bound
    // before the first host call, and every command runs between the last read and the first write.
    const auto& trace = sound_call_log::calls();
    // One load and two commands. The size check is fatal because the entries are then read by
    // index.
    ASSERT_EQ(trace.size(), 3u);
    EXPECT_EQ(trace[0].operation, SoundOperation::attach);
    EXPECT_EQ(trace[0].time, 0.0);
    EXPECT_EQ(trace[1].operation, SoundOperation::play);
    EXPECT_EQ(trace[1].time, after_reads);
    EXPECT_EQ(trace[2].operation, SoundOperation::terminate);
    EXPECT_EQ(trace[2].time, after_reads);
}

struct VisibilityCase {
    const char* name;
    int32_t window_visible;
    double published;
};

void PrintTo(const VisibilityCase& row, std::ostream* out) { *out << row.name; }

class SoundGaugePanelView : public SoundGaugeFixture, public ::testing::WithParamInterface<VisibilityCase> {};

TEST_P(SoundGaugePanelView, PublishesOneForAnyNonzeroResultAndZeroForZero) {
    pre_initialize();
    // 7 is a value the gauge never publishes, so a 0 or 1 found afterwards must come from this
    // update.
    write("PanelViewActive", 7.0);
    host.set_panel_window_visible(GetParam().window_visible);
    host.clear_calls();
    pre_update();
    const auto lines = host_call_lines();
    ASSERT_GE(lines.size(), 3u);
    // The third host call, after the window query and the lookup of PanelViewActive.
    EXPECT_EQ(lines[2], set_line("PanelViewActive", GetParam().published));
    EXPECT_EQ(read("PanelViewActive"), GetParam().published);
}

INSTANTIATE_TEST_SUITE_P(Results, SoundGaugePanelView,
                         ::testing::Values(VisibilityCase{"five", 5, 1.0}, VisibilityCase{"one", 1, 1.0},
                                           VisibilityCase{"minus_one", -1, 1.0}, VisibilityCase{"zero", 0, 0.0}),
                         [](const ::testing::TestParamInfo<VisibilityCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(SoundGauge, PanelViewActiveFollowsEveryUpdateAndOutlastsPreKill) {
    pre_initialize();
    host.set_panel_window_visible(0);
    pre_update();
    EXPECT_EQ(read("PanelViewActive"), 0.0);
    host.set_panel_window_visible(1);
    pre_update();
    EXPECT_EQ(read("PanelViewActive"), 1.0);
    host.set_panel_window_visible(0);
    // The window is hidden but no update follows, so the 1 from the last update stays: pre-kill
    // publishes nothing.
    pre_kill();
    EXPECT_EQ(read("PanelViewActive"), 1.0);
}

TEST_F(SoundGauge, ASecondPlacementSharesTheStateAndSeesTheCommandAcknowledged) {
    // A copy of the header stands for a second placement. It has its own record, while the
    // variables and the library belong to both.
    kestrawing::module::GaugeHeader second = gauge;
    pre_initialize();
    host.send_service(second, 4);
    write("XMLSND6", 1.0);
    pre_update();
    host.send_service(second, 6);
    // Two updates, one play: the first placement set the command back to 0 before the second one
    // read it.
    EXPECT_EQ(library_calls(), (std::vector<LibraryCall>{play(wave_path(6), "", 0)}));
    EXPECT_EQ(read("XMLSND6"), 0.0);

    // One placement's pre-kill unloads the library; the other, still placed, loads it again.
    pre_kill();
    EXPECT_FALSE(gauge_sound_loaded());
    write("XMLSND7", 2.0);
    host.send_service(second, 6);
    EXPECT_TRUE(gauge_sound_loaded());
    // The log was not cleared in between, so the list runs from the first play through the first
    // placement's terminate to the second placement's looped play.
    EXPECT_EQ(library_calls(),
              (std::vector<LibraryCall>{play(wave_path(6), "", 0), terminate(), play(wave_path(7), alias(7), 1)}));
    EXPECT_EQ(read("XMLSND7"), 0.0);
    host.send_service(second, 12);
    EXPECT_FALSE(gauge_sound_loaded());
}

TEST_F(SoundLibraryLifecycle, FirstPreUpdateLoadsTheLibraryAndTheSecondOnlyFindsIt) {
    pre_initialize();
    pre_update();
    EXPECT_TRUE(gauge_sound_loaded());
    // loads() counts attach events, not references, so a second load of a library already present
    // would not show here.
    EXPECT_EQ(loads(), 1);
    pre_update();
    EXPECT_TRUE(gauge_sound_loaded());
    EXPECT_EQ(loads(), 1);
    EXPECT_EQ(unloads(), 0);
    // The counter is never reset, so a call to a decoy by any earlier test in the same process
    // would show here as well.
    EXPECT_EQ(sound_export_decoy_calls(), 0);
}

TEST_F(SoundLibraryLifecycle, PreKillEndsAllSoundsButLeavesAPendingCommandInPlace) {
    pre_initialize();
    pre_update();
    write("XMLSND9", 2.0);
    host.clear_calls();
    // Removes the attach of the earlier update, so operations() holds pre-kill's own steps alone.
    sound_call_log::clear();
    pre_kill();
    // Pre-kill neither reads nor writes a variable, which is why the looped play on channel 9 is
    // still waiting afterwards.
    EXPECT_TRUE(host.calls().empty());
    EXPECT_EQ(operations(), (std::vector<SoundOperation>{SoundOperation::terminate, SoundOperation::detach}));
    EXPECT_EQ(read("XMLSND9"), 2.0);
    EXPECT_FALSE(gauge_sound_loaded());
}

// With no update before it, pre-kill finds no library and loads one just to end all sounds, then
// releases it again.
TEST_F(SoundLibraryLifecycle, PreKillAsTheFirstServiceLoadsTerminatesOnceAndReleases) {
    pre_initialize();
    pre_kill();
    EXPECT_EQ(operations(),
              (std::vector<SoundOperation>{SoundOperation::attach, SoundOperation::terminate, SoundOperation::detach}));
    EXPECT_FALSE(gauge_sound_loaded());
}

TEST_F(SoundLibraryLifecycle, PreKillLeavesALibrarySomeoneElseLoaded) {
    // Taken before the first update, so the module finds the library already loaded.
    void* others = load_gauge_sound();
    ASSERT_NE(others, nullptr);
    pre_initialize();
    pre_update();
    pre_kill();
    EXPECT_EQ(library_calls(), (std::vector<LibraryCall>{terminate()}));
    EXPECT_TRUE(gauge_sound_loaded());
    free_gauge_sound(others);
    EXPECT_FALSE(gauge_sound_loaded());
    // The library was attached once, by the test, and detached once, when the test freed its
    // reference. Pre-kill in between caused neither.
    EXPECT_EQ(loads(), 1);
    EXPECT_EQ(unloads(), 1);
}

TEST_F(SoundLibraryLifecycle, PreKillTwiceGivesUpNoReferenceItDoesNotHold) {
    void* others = load_gauge_sound();
    ASSERT_NE(others, nullptr);
    pre_initialize();
    pre_update();
    pre_kill();
    // By now the test holds the one reference left. If this pre-kill gave up a reference as well,
    // the library would be gone at the check below.
    pre_kill();
    EXPECT_EQ(library_calls(), (std::vector<LibraryCall>{terminate(), terminate()}));
    EXPECT_TRUE(gauge_sound_loaded());
    free_gauge_sound(others);
    EXPECT_FALSE(gauge_sound_loaded());
}

// With no other holder the first release unloads the library, so the second pre-kill has to load
// it anew to end all sounds and then release it.
TEST_F(SoundLibraryLifecycle, PreKillTwiceLoadsAndReleasesTheLibraryEachTime) {
    pre_initialize();
    pre_update();
    pre_kill();
    pre_kill();
    EXPECT_EQ(operations(),
              (std::vector<SoundOperation>{SoundOperation::attach, SoundOperation::terminate, SoundOperation::detach,
                                           SoundOperation::attach, SoundOperation::terminate, SoundOperation::detach}));
    EXPECT_FALSE(gauge_sound_loaded());
}

// The module's reference went with its first release; whoever loads the library afterwards
// holds a reference of their own, which a second pre-kill must leave alone.
TEST_F(SoundLibraryLifecycle, PreKillAfterTheModulesReleaseLeavesAReferenceTakenSince) {
    pre_initialize();
    pre_update();
    pre_kill();
    ASSERT_FALSE(gauge_sound_loaded());
    void* others = load_gauge_sound();
    ASSERT_NE(others, nullptr);
    // The library is present again, but through the test's reference. Pre-kill uses it for
    // terminate() and must not count it as its own because the module once held one.
    pre_kill();
    EXPECT_TRUE(gauge_sound_loaded());
    EXPECT_EQ(library_calls(), (std::vector<LibraryCall>{terminate(), terminate()}));
    free_gauge_sound(others);
    EXPECT_FALSE(gauge_sound_loaded());
    // The first load was the module's in its update, the second the test's; pre-kill's second run
    // added none.
    EXPECT_EQ(loads(), 2);
    EXPECT_EQ(unloads(), 2);
}

// Pre-kill is not final: the next update binds the library again and still carries out the command
// written in between.
TEST_F(SoundLibraryLifecycle, PreUpdateAfterPreKillLoadsTheLibraryAgainAndCarriesOut) {
    pre_initialize();
    pre_update();
    pre_kill();
    ASSERT_FALSE(gauge_sound_loaded());
    write("XMLSND3", 1.0);
    pre_update();
    EXPECT_TRUE(gauge_sound_loaded());
    EXPECT_EQ(loads(), 2);
    EXPECT_EQ(library_calls(), (std::vector<LibraryCall>{terminate(), play(wave_path(3), "", 0)}));
    EXPECT_EQ(read("XMLSND3"), 0.0);
    pre_kill();
    EXPECT_FALSE(gauge_sound_loaded());
}

TEST_F(SoundLibraryLifecycle, LibraryUnloadedBySomeoneElseBetweenFramesIsLoadedAgain) {
    pre_initialize();
    pre_update();
    // Someone else gives up the module's reference: the library goes away under the module.
    free_gauge_sound(find_gauge_sound());
    ASSERT_FALSE(gauge_sound_loaded());
    write("XMLSND4", 1.0);
    // The module has to ask the platform again whether the library is loaded; a handle remembered
    // from the first update would now point at an unloaded library.
    pre_update();
    EXPECT_TRUE(gauge_sound_loaded());
    EXPECT_EQ(library_calls(), (std::vector<LibraryCall>{play(wave_path(4), "", 0)}));
    EXPECT_EQ(read("XMLSND4"), 0.0);
    // The module took the new reference, so pre-kill gives it up.
    pre_kill();
    EXPECT_FALSE(gauge_sound_loaded());
    // Two loads by the module and two unloads, one by the test's free and one by pre-kill, so no
    // reference is left over.
    EXPECT_EQ(loads(), 2);
    EXPECT_EQ(unloads(), 2);
}

}  // namespace
