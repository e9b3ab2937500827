// SPDX-License-Identifier: MIT
// GaugeSound.dll's threads and queue under wine, with the system's device replaced by one that
// plays in real time and keeps what it played: every format of the table sounds at its level and
// every refusal is told once, and 32 loops play on without an underrun while a 60 MB file starts.
// What does not depend on time is tested in sound_service_behaviour_test.
#include <gtest/gtest.h>
#include <windows.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "down_mix.h"
#include "file_fixture.h"
#include "real_time_device.h"
#include "service_fixture.h"
#include "wave_fixture.h"
#include "wave_formats.h"

using namespace kestrawing::gauge_sound;
using namespace kestrawing::tests;

namespace {

DeviceRecord& record() {
    static DeviceRecord shared;
    return shared;
}

std::unique_ptr<OutputDevice> real_time_device() { return std::make_unique<RealTimeDevice>(record()); }

struct Service : TestService {
    explicit Service(const std::string& folder) : TestService(folder, real_time_device) {}
};

// The left and right samples the device played in the last `seconds`.
std::vector<int16_t> last_played(double seconds) {
    return record().look([&](DeviceRecord& r) {
        const size_t samples = std::min(r.played.size(), size_t(2 * seconds * 44100) & ~size_t(1));
        return std::vector<int16_t>(r.played.end() - std::ptrdiff_t(samples), r.played.end());
    });
}
void forget_played() {
    record().look([](DeviceRecord& r) {
        r.played.clear();
        return 0;
    });
}
double side_peak(const std::vector<int16_t>& stereo, size_t side) {
    double most = 0;
    for (size_t i = side; i < stereo.size(); i += 2) most = std::max(most, std::abs(double(stereo[i])));
    return most;
}

}  // namespace

TEST(SoundService, PlaysEveryFormatOfTheTableAtItsLevelAndTellsEachRefusalOnce) {
    const std::string folder = temp_folder("gauge_sound_formats");
    write_wave_format_files(folder);
    Service service(folder);
    const auto cases = wave_format_cases();
    for (size_t i = 0; i < cases.size(); ++i) {
        const std::string name = "SND" + std::to_string(i + 1) + ".wav";
        forget_played();
        ASSERT_TRUE(service.play(name));
        // A refusal is told once. A file that plays is played once: two plays of one file may
        // start a mixing period apart on a busy machine, and their sum then peaks anywhere up to
        // twice the level.
        if (*cases[i].refusal) {
            ASSERT_TRUE(service.play(name));
        }
        Sleep(500);
        if (*cases[i].refusal) continue;
        const std::vector<int16_t> played = last_played(0.5);
        const DownMix mix = down_mix_for(cases[i].fields.channels, cases[i].fields.speaker_mask);
        const double full = tone_level * 32768;
        const double right = cases[i].fields.channels == 1 ? 1.0 : mix.right[0];
        EXPECT_NEAR(side_peak(played, 0), full * mix.left[0], full * 0.03) << cases[i].name;
        EXPECT_NEAR(side_peak(played, 1), full * right, full * 0.03) << cases[i].name;
    }
    const std::string log = read_text(service.log);
    for (size_t i = 0; i < cases.size(); ++i) {
        const std::string line = "GaugeSound: SND" + std::to_string(i + 1) + ".wav (" + folder + "SND" +
                                 std::to_string(i + 1) + ".wav): byte ";
        EXPECT_EQ(count_of(log, line), *cases[i].refusal ? 1u : 0u) << cases[i].name << "\n" << log;
        if (*cases[i].refusal) {
            EXPECT_NE(log.find(cases[i].refusal), std::string::npos) << cases[i].name;
        }
    }
    EXPECT_EQ(record().look([](DeviceRecord& r) { return r.rate; }), 44100u);
    EXPECT_EQ(record().look([](DeviceRecord& r) { return r.channels; }), 2);
}

// What the issue of big files was: decoding on the thread that feeds the device. Now a 60 MB
// file starts while 32 loops play and the device never runs dry.
TEST(SoundService, ThirtyTwoLoopsPlayOnWithoutAnUnderrunWhileASixtyMegabyteFileStarts) {
    const std::string folder = temp_folder("gauge_sound_underruns");
    std::vector<int16_t> hum(11025);
    for (size_t i = 0; i < hum.size(); ++i) hum[i] = int16_t(100 * std::sin(2 * 3.14159265 * 441 * double(i) / 22050));
    write_file(folder + "loop.wav", wave16(hum, 1, 22050));
    {
        WaveHeaderFields fields;
        const uint32_t bytes = 60'000'000;
        const std::vector<uint8_t> header = wave_header(fields, bytes);
        std::ofstream out(folder + "big.wav", std::ios::binary);
        out.write(reinterpret_cast<const char*>(header.data()), std::streamsize(header.size()));
        const std::vector<int16_t> second(2 * 44100, 3000);
        for (uint32_t written = 0; written < bytes; written += 4 * 44100)
            out.write(reinterpret_cast<const char*>(second.data()), 4 * 44100);
    }
    Service service(folder);
    for (int i = 1; i <= 32; ++i) service.play("loop.wav", "L" + std::to_string(i), true);
    Sleep(500);
    const int before = record().look([](DeviceRecord& r) { return r.underruns; });
    service.play("big.wav", "BIG", true);
    Sleep(1500);
    for (int i = 1; i <= 32; ++i) service.stop("L" + std::to_string(i));
    Sleep(500);
    EXPECT_EQ(record().look([](DeviceRecord& r) { return r.underruns; }) - before, 0);
    const std::vector<int16_t> played = last_played(0.2);
    EXPECT_EQ(side_peak(played, 0), 3000) << "the big file plays alone";
    service.terminate();
    EXPECT_TRUE(service.ends_within(3000));
}
