// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <algorithm>

#include "sound_export_decoys.h"
#include "sound_gauge_fixture.h"

using namespace kestrawing::host;

namespace {

// Run where the search path offers no GaugeSound at all.
class SoundLibraryAbsent : public SoundGaugeFixture {
protected:
    // Each slot gets a different command: 1 plays once, 2 plays looped, 3 stops, and XMLStopSND at
    // 1 stops everything. One fixture thus covers every kind of request.
    SoundLibraryAbsent() {
        pre_initialize();
        write("XMLSND1", 1.0);
        write("XMLSND2", 2.0);
        write("XMLSND3", 3.0);
        write("XMLStopSND", 1.0);
    }
    // A command that has been carried out is reset to 0, so finding the original values shows that
    // none was acknowledged.
    void expect_commands_pending() {
        EXPECT_EQ(read("XMLSND1"), 1.0);
        EXPECT_EQ(read("XMLSND2"), 2.0);
        EXPECT_EQ(read("XMLSND3"), 3.0);
        EXPECT_EQ(read("XMLStopSND"), 1.0);
    }
};

TEST_F(SoundLibraryAbsent, CommandsWaitUnacknowledgedWhileEverythingElseProceeds) {
    host.set_panel_window_visible(5);
    // Drops the calls recorded during set-up, so the counts below cover the single pre_update.
    host.clear_calls();
    pre_update();
    EXPECT_FALSE(gauge_sound_loaded());
    EXPECT_TRUE(sound_call_log::calls().empty());
    EXPECT_EQ(sound_export_decoy_calls(), 0);
    // Work unrelated to sound still has to happen in the same update.
    EXPECT_EQ(read("PanelViewActive"), 1.0);
    expect_commands_pending();
    // The cycle still reads and writes back all 201 variables.
    const auto lines = host_call_lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) { return line.rfind("get_named_var", 0) == 0; }),
              201);
    // The 201 write-backs plus one further set within the same update.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) { return line.rfind("set_named_var", 0) == 0; }),
              202);
    // The final write-back carries the pending 1, not a 0 that would lose the request.
    EXPECT_EQ(lines.back(), set_line("XMLStopSND", 1.0));
}

TEST_F(SoundLibraryAbsent, PreKillCallsNothingAndKeepsTheCommands) {
    // Kill is tried both before any update and after one that found no library.
    pre_kill();
    pre_update();
    pre_kill();
    EXPECT_FALSE(gauge_sound_loaded());
    EXPECT_EQ(sound_export_decoy_calls(), 0);
    expect_commands_pending();
}

TEST_F(SoundLibraryAbsent, WaitingCommandsRunOnceTheLibraryAppears) {
    pre_update();
    expect_commands_pending();
    // Another component brings the library in from where it keeps it.
    void* others = load_gauge_sound_from(KESTRAWING_GAUGE_SOUND_PATH);
    ASSERT_NE(others, nullptr);
    pre_update();
    // Slots run in ascending order and stop-all comes last. A single play passes an empty alias
    // and 0, while a looped one passes its slot's alias and 1, the alias form that a stop also
    // names.
    EXPECT_EQ(library_calls(), (std::vector<LibraryCall>{play(wave_path(1), "", 0), play(wave_path(2), alias(2), 1),
                                                         stop(alias(3)), terminate()}));
    EXPECT_EQ(read("XMLSND1"), 0.0);
    EXPECT_EQ(read("XMLStopSND"), 0.0);
    pre_kill();
    // The handle in `others` still holds the library here. Releasing more than the gauge's own
    // reference would fail this check, and keeping that reference would fail the one after the
    // free.
    EXPECT_TRUE(gauge_sound_loaded());
    free_gauge_sound(others);
    EXPECT_FALSE(gauge_sound_loaded());
}

// Run against a GaugeSound that lacks GaugeStopSound.
using SoundLibraryWithoutStop = SoundGaugeFixture;

TEST_F(SoundLibraryWithoutStop, StopWaitsWhileTheOtherEntriesWork) {
    pre_initialize();
    write("XMLSND1", 3.0);
    write("XMLSND2", 1.0);
    write("XMLSND3", 2.0);
    write("XMLStopSND", 1.0);
    pre_update();
    // Slot 1's stop cannot run, yet it does not hold up the slots after it or stop-all.
    EXPECT_EQ(library_calls(),
              (std::vector<LibraryCall>{play(wave_path(2), "", 0), play(wave_path(3), alias(3), 1), terminate()}));
    // Only the command whose entry is absent keeps its value; the others are acknowledged with 0.
    EXPECT_EQ(read("XMLSND1"), 3.0);
    EXPECT_EQ(read("XMLSND2"), 0.0);
    EXPECT_EQ(read("XMLSND3"), 0.0);
    EXPECT_EQ(read("XMLStopSND"), 0.0);
    pre_kill();
    // The log accumulates, so the second terminate is the one pre_kill adds.
    EXPECT_EQ(library_calls(), (std::vector<LibraryCall>{play(wave_path(2), "", 0), play(wave_path(3), alias(3), 1),
                                                         terminate(), terminate()}));
    EXPECT_FALSE(gauge_sound_loaded());
    EXPECT_EQ(sound_export_decoy_calls(), 0);
}

// Run against a GaugeSound that lacks TerminateSounds.
using SoundLibraryWithoutTerminate = SoundGaugeFixture;

TEST_F(SoundLibraryWithoutTerminate, StopAllWaitsAndPreKillStillReleasesTheLibrary) {
    pre_initialize();
    write("XMLStopSND", 1.0);
    write("XMLSND5", 1.0);
    write("XMLSND6", 3.0);
    pre_update();
    EXPECT_EQ(library_calls(), (std::vector<LibraryCall>{play(wave_path(5), "", 0), stop(alias(6))}));
    // Stop-all stays pending while slots 5 and 6 are acknowledged.
    EXPECT_EQ(read("XMLStopSND"), 1.0);
    EXPECT_EQ(read("XMLSND5"), 0.0);
    EXPECT_EQ(read("XMLSND6"), 0.0);
    pre_kill();
    // Still the two calls from the update: with no terminate entry to call, pre_kill goes straight
    // to unloading, exactly once.
    EXPECT_EQ(library_calls().size(), 2u);
    EXPECT_FALSE(gauge_sound_loaded());
    EXPECT_EQ(unloads(), 1);
    EXPECT_EQ(sound_export_decoy_calls(), 0);
}

}  // namespace
