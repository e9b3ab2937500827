// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "services_relay.h"
#include "sound_gauge_fixture.h"

using namespace kestrawing::host;

namespace {

// Writes command values into the sound gauge's 200 channel variables and its stop-all variable,
// runs pre-updates, and checks which calls reach the sound library and what the variables hold
// afterwards. On a channel, 1 plays once, 2 plays looped and 3 stops; on XMLStopSND only 1 acts. A
// command carried out is set back to 0, while any other value causes no library call and is
// written back unchanged. The fixture runs pre-initialize first, so the variables are registered
// before a test writes or reads them.
constexpr double not_a_number = std::numeric_limits<double>::quiet_NaN();

class SoundChannels : public SoundGaugeFixture {
protected:
    // Registration leaves its own entries in the host's call list, so a test that counts host
    // calls clears the list before its update.
    SoundChannels() { pre_initialize(); }

    // The value each update wrote back into the variable, in order.
    std::vector<double> written_back(const std::string& name) {
        // The calls are matched by id, so this fits updates in which the host's ids reach the
        // gauge unshifted.
        const int32_t id = host.named_variables().find(name);
        std::vector<double> values;
        for (const HostCall& call : host.calls())
            if (call.operation == HostOperation::set_named_var && call.id == id) values.push_back(call.value);
        return values;
    }
};

// Bit for bit, so -0.0 is not 0.0 and a NaN keeps its payload.
bool same_value(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

struct CommandCase {
    const char* name;
    int channel;
    double value;
    std::vector<LibraryCall> calls;
    // Compared bit for bit, so a row can expect -0.0 or a NaN to come back as it was written.
    double after;
};

// GoogleTest finds this by argument type and names the row in a failure, where it would otherwise
// dump the struct's bytes.
void PrintTo(const CommandCase& row, std::ostream* out) { *out << row.name; }

class SoundChannelCommand : public SoundChannels, public ::testing::WithParamInterface<CommandCase> {};

TEST_P(SoundChannelCommand, CarriesOutExactlyTheCommandValuesAndAcknowledgesOnlyThem) {
    const CommandCase& row = GetParam();
    write(var_name(row.channel), row.value);
    // Only the update's own calls may remain, or the count of write-backs below would not be its
    // alone.
    host.clear_calls();
    pre_update();
    EXPECT_EQ(library_calls(), row.calls);
    const double after = read(var_name(row.channel));
    EXPECT_TRUE(same_value(after, row.after)) << after;
    const auto written = written_back(var_name(row.channel));
    // An ignored value reads the same whether the gauge wrote it back or left it alone. The call
    // list tells the two apart: exactly one write per update, even for a value that is no command.
    ASSERT_EQ(written.size(), 1u);
    EXPECT_TRUE(same_value(written[0], row.after)) << written[0];
}

INSTANTIATE_TEST_SUITE_P(
    Values, SoundChannelCommand,
    ::testing::Values(CommandCase{"play_once", 7, 1.0, {play("sound\\Kestra\\SND7.wav", "", 0)}, 0.0},
                      CommandCase{"play_looped", 200, 2.0, {play("sound\\Kestra\\SND200.wav", "SND200", 1)}, 0.0},
                      CommandCase{"stop", 1, 3.0, {stop("SND1")}, 0.0}, CommandCase{"idle", 12, 0.0, {}, 0.0},
                      CommandCase{"minus_zero", 12, -0.0, {}, -0.0}, CommandCase{"four", 12, 4.0, {}, 4.0},
                      CommandCase{"minus_one", 12, -1.0, {}, -1.0}, CommandCase{"one_and_a_half", 12, 1.5, {}, 1.5},
                      CommandCase{"just_above_two", 12, 2.0000001, {}, 2.0000001},
                      CommandCase{"just_below_one", 12, std::nextafter(1.0, 0.0), {}, std::nextafter(1.0, 0.0)},
                      CommandCase{"not_a_number", 12, not_a_number, {}, not_a_number}),
    [](const ::testing::TestParamInfo<CommandCase>& info) { return std::string(info.param.name); });

struct StopAllCase {
    const char* name;
    double value;
    std::vector<LibraryCall> calls;
    double after;
};

void PrintTo(const StopAllCase& row, std::ostream* out) { *out << row.name; }

class SoundChannelStopAll : public SoundChannels, public ::testing::WithParamInterface<StopAllCase> {};

// 2 and 3 are commands on a channel but mean nothing here, so they stay in the variable and no
// library call is made.
TEST_P(SoundChannelStopAll, OnlyOneEndsAllSounds) {
    write("XMLStopSND", GetParam().value);
    pre_update();
    EXPECT_EQ(library_calls(), GetParam().calls);
    EXPECT_TRUE(same_value(read("XMLStopSND"), GetParam().after));
}

INSTANTIATE_TEST_SUITE_P(Values, SoundChannelStopAll,
                         ::testing::Values(StopAllCase{"stop_all", 1.0, {terminate()}, 0.0},
                                           StopAllCase{"two", 2.0, {}, 2.0}, StopAllCase{"three", 3.0, {}, 3.0},
                                           StopAllCase{"idle", 0.0, {}, 0.0}, StopAllCase{"minus_one", -1.0, {}, -1.0},
                                           StopAllCase{"not_a_number", not_a_number, {}, not_a_number}),
                         [](const ::testing::TestParamInfo<StopAllCase>& info) {
                             return std::string(info.param.name);
                         });

// Written as 3, 2, 150, 9 but carried out as 2, 3, 9, 150: the gauge goes through the channels by
// number.
TEST_F(SoundChannels, CallsFollowChannelOrderWhateverTheWriteOrder) {
    write("XMLSND3", 1.0);
    write("XMLSND2", 2.0);
    write("XMLSND150", 3.0);
    write("XMLSND9", 1.0);
    pre_update();
    EXPECT_EQ(library_calls(), (std::vector<LibraryCall>{play(wave_path(2), alias(2), 1), play(wave_path(3), "", 0),
                                                         play(wave_path(9), "", 0), stop(alias(150))}));
}

// XMLStopSND is written first and still acts last, so the play on channel 5 is already made when
// terminate() follows.
TEST_F(SoundChannels, StopAllComesAfterEveryChannelCommandOfTheSameUpdate) {
    write("XMLStopSND", 1.0);
    write("XMLSND200", 3.0);
    write("XMLSND5", 1.0);
    pre_update();
    EXPECT_EQ(library_calls(), (std::vector<LibraryCall>{play(wave_path(5), "", 0), stop(alias(200)), terminate()}));
    EXPECT_EQ(read("XMLStopSND"), 0.0);
    EXPECT_EQ(read("XMLSND5"), 0.0);
    EXPECT_EQ(read("XMLSND200"), 0.0);
}

class SoundChannelsAll : public SoundChannels, public ::testing::WithParamInterface<double> {};

TEST_P(SoundChannelsAll, EveryChannelCarriesItsCommandOutInAscendingOrder) {
    const double command = GetParam();
    // Written from 200 down to 1, so ascending calls cannot come from the order of the writes.
    for (int n = 200; n >= 1; --n) write(var_name(n), command);
    pre_update();
    std::vector<LibraryCall> expected;
    for (int n = 1; n <= 200; ++n) {
        // Exactly one of the three conditions holds for each parameter, which gives 200 expected
        // calls. The comparison with == is exact, since 1, 2 and 3 have exact double values.
        if (command == 1.0) expected.push_back(play(wave_path(n), "", 0));
        if (command == 2.0) expected.push_back(play(wave_path(n), alias(n), 1));
        if (command == 3.0) expected.push_back(stop(alias(n)));
    }
    EXPECT_EQ(library_calls(), expected);
    for (int n = 1; n <= 200; ++n) EXPECT_EQ(read(var_name(n)), 0.0) << var_name(n);
}

INSTANTIATE_TEST_SUITE_P(Commands, SoundChannelsAll, ::testing::Values(1.0, 2.0, 3.0));

// The 3 overwrites the 2 before the gauge reads the variable, so the looped play never happens and
// only the stop is left.
TEST_F(SoundChannels, OnlyTheLastValueWrittenBeforeAnUpdateCounts) {
    write("XMLSND40", 2.0);
    write("XMLSND40", 3.0);
    pre_update();
    EXPECT_EQ(library_calls(), (std::vector<LibraryCall>{stop(alias(40))}));
}

// Five updates give four calls: the second finds channel 8 already back at 0. Writing the same
// command again counts as a new one, also for a looped play.
TEST_F(SoundChannels, ACommandRunsOnceForEachTimeItIsWritten) {
    write("XMLSND8", 1.0);
    pre_update();
    pre_update();
    write("XMLSND8", 1.0);
    pre_update();
    write("XMLSND9", 2.0);
    pre_update();
    write("XMLSND9", 2.0);
    pre_update();
    EXPECT_EQ(library_calls(),
              (std::vector<LibraryCall>{play(wave_path(8), "", 0), play(wave_path(8), "", 0),
                                        play(wave_path(9), alias(9), 1), play(wave_path(9), alias(9), 1)}));
}

// A host may renumber its variables between updates: one update's ids are no use in the next.
TEST_F(SoundChannels, VariablesAreFoundByNameAgainInEveryUpdate) {
    ServicesRelay& relay = services_relay(0, host);
    relay_through(host, relay);
    pre_update();
    EXPECT_EQ(read("PanelViewActive"), 1.0);
    // From here on the ids differ from those of the first update, so an id remembered from it
    // would miss its variable.
    relay.id_shift = 1000;
    // Hiding the window makes the published value change from 1 to 0, which shows that
    // PanelViewActive was looked up again as well.
    host.set_panel_window_visible(0);
    write("XMLSND5", 2.0);
    write("XMLStopSND", 1.0);
    pre_update();
    EXPECT_EQ(library_calls(), (std::vector<LibraryCall>{play(wave_path(5), alias(5), 1), terminate()}));
    EXPECT_EQ(read("XMLSND5"), 0.0);
    EXPECT_EQ(read("XMLStopSND"), 0.0);
    EXPECT_EQ(read("PanelViewActive"), 0.0);
}

// Nothing acknowledges such a value, so each of the three updates reads it again and writes it
// back once, without a library call.
TEST_F(SoundChannels, AValueThatIsNoCommandStaysAndIsWrittenBackInEveryUpdate) {
    write("XMLSND10", 4.0);
    write("XMLStopSND", 3.0);
    host.clear_calls();
    for (int i = 0; i < 3; ++i) pre_update();
    EXPECT_TRUE(library_calls().empty());
    EXPECT_EQ(written_back("XMLSND10"), (std::vector<double>{4.0, 4.0, 4.0}));
    EXPECT_EQ(written_back("XMLStopSND"), (std::vector<double>{3.0, 3.0, 3.0}));
}

}  // namespace
