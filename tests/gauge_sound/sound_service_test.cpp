// SPDX-License-Identifier: MIT
// GaugeSound.dll's threads and queue under wine, with the system's device replaced by one that
// plays in real time and keeps what it played: every format of the table sounds at its level,
// 32 loops play on without an underrun while a 60 MB file starts, a stop is heard, the threads
// start again after a terminate, paths resolve against the simulator's folder, and every refusal
// is told once in a bounded log.
#include <gtest/gtest.h>
#include <windows.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "down_mix.h"
#include "file_fixture.h"
#include "real_time_device.h"
#include "refusal_log.h"
#include "sound_service.h"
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

std::string temp_folder(const std::string& name) {
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    const std::string folder = std::string(temp) + name + "\\";
    CreateDirectoryA(folder.c_str(), nullptr);
    return folder;
}

size_t count_of(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

// A service of the test's own, as the library's but for the device; its threads may still be
// returning when a test ends, so it is never freed.
struct Service {
    explicit Service(const std::string& folder) : log(folder + "GaugeSound.log") {
        DeleteFileA(log.c_str());
        SoundService::Setup setup;
        setup.make_device = real_time_device;
        setup.folder = folder;
        setup.log_path = log;
        setup.end_after_terminate_ms = 300;
        service->open(std::move(setup));
    }
    bool play(const std::string& path, const std::string& alias = "", bool loop = false) {
        SoundCommand command;
        command.kind = SoundCommand::play;
        std::strcpy(command.path, path.c_str());
        std::strcpy(command.alias, alias.c_str());
        command.loop = loop;
        return service->push(command);
    }
    void stop(const std::string& alias) {
        SoundCommand command;
        command.kind = SoundCommand::stop;
        std::strcpy(command.alias, alias.c_str());
        service->push(command);
    }
    void terminate() { service->push(SoundCommand{SoundCommand::terminate, {}, {}, false}); }
    bool ends_within(DWORD ms) {
        for (DWORD waited = 0; waited < ms && service->running(); waited += 10) Sleep(10);
        return !service->running();
    }

    SoundService* service = new SoundService;
    std::string log;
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

TEST(SoundService, AStopIsHeardAndTheThreadsStartAgainAfterATerminate) {
    const std::string folder = temp_folder("gauge_sound_lifetime");
    write_file(folder + "hum.wav", wave16(std::vector<int16_t>(44100, 2000)));
    Service service(folder);
    service.play("hum.wav", "HUM", true);
    Sleep(400);
    EXPECT_EQ(side_peak(last_played(0.1), 0), 2000);
    service.stop("HUM");
    Sleep(400);
    EXPECT_EQ(side_peak(last_played(0.1), 0), 0) << "stopped";
    Sleep(1000);
    EXPECT_TRUE(service.service->running()) << "silence alone ends nothing";
    service.terminate();
    EXPECT_TRUE(service.ends_within(3000)) << "a terminate with nothing after it ends the threads";
    service.play("hum.wav", "HUM", true);
    EXPECT_TRUE(service.service->running());
    Sleep(400);
    EXPECT_EQ(side_peak(last_played(0.1), 0), 2000) << "a play after the end starts them again";
    service.terminate();
    EXPECT_TRUE(service.ends_within(3000));
}

// Relative paths from the simulator's folder, not the current one; a drive letter is absolute.
TEST(SoundService, ResolvesRelativePathsAgainstTheSimulatorsFolderAndKeepsDriveLettersAbsolute) {
    const std::string folder = temp_folder("gauge_sound_paths"), elsewhere = temp_folder("gauge_sound_elsewhere");
    CreateDirectoryA((folder + "sound").c_str(), nullptr);
    CreateDirectoryA((elsewhere + "sound").c_str(), nullptr);
    write_file(folder + "sound\\a.wav", wave16(std::vector<int16_t>(44100, 1111)));
    write_file(elsewhere + "sound\\a.wav", wave16(std::vector<int16_t>(44100, 2222)));
    write_file(elsewhere + "b.wav", wave16(std::vector<int16_t>(44100, 3333)));
    SetCurrentDirectoryA(elsewhere.c_str());
    Service service(folder);
    service.play("sound\\a.wav", "A", true);
    Sleep(400);
    EXPECT_EQ(side_peak(last_played(0.1), 0), 1111);
    service.stop("A");
    char full[MAX_PATH];
    GetFullPathNameA((elsewhere + "b.wav").c_str(), MAX_PATH, full, nullptr);
    ASSERT_EQ(full[1], ':') << full;
    service.play(full, "B", true);
    Sleep(400);
    EXPECT_EQ(side_peak(last_played(0.1), 0), 3333) << full;
    service.terminate();
    EXPECT_TRUE(service.ends_within(3000));
}

// An edited file that is still broken is told again; the log never grows past its bound.
TEST(SoundService, TheRefusalsLogStaysSmall) {
    const std::string folder = temp_folder("gauge_sound_log");
    Service service(folder);
    for (int i = 0; i < 1500; ++i)
        while (!service.play("missing_" + std::to_string(i) + ".wav")) Sleep(1);  // the queue was full
    for (int waited = 0; waited < 30000 && count_of(read_text(service.log), "missing_1499") == 0; waited += 50)
        Sleep(50);
    const std::string log = read_text(service.log);
    EXPECT_LE(log.size(), RefusalLog::most_bytes);
    EXPECT_EQ(log.rfind("GaugeSound: the earlier lines were dropped", 0), 0u);
    EXPECT_EQ(count_of(log, "missing_1499.wav"), 2u) << "named as given and as resolved";
    EXPECT_NE(log.find("cannot be opened"), std::string::npos);
    service.terminate();
    EXPECT_TRUE(service.ends_within(3000));
}

namespace {
bool no_thread(void*) { return true; }
}  // namespace

TEST(CommandQueue, HoldsItsCapacityRefusesThe1025thAndATerminateOnAFullRingEmptiesIt) {
    static CommandQueue queue;
    queue.open(no_thread, nullptr);
    SoundCommand command;
    command.kind = SoundCommand::play;
    for (size_t i = 0; i < CommandQueue::capacity; ++i) {
        std::snprintf(command.alias, sizeof command.alias, "A%zu", i);
        ASSERT_TRUE(queue.push(command)) << i;
    }
    EXPECT_FALSE(queue.push(command)) << "the 1025th";
    SoundCommand oldest;
    ASSERT_TRUE(queue.pop(oldest));
    EXPECT_STREQ(oldest.alias, "A0") << "nothing overwritten";
    ASSERT_TRUE(queue.push(command));
    EXPECT_TRUE(queue.push(SoundCommand{SoundCommand::terminate, {}, {}, false})) << "never refused";
    EXPECT_TRUE(queue.take_overflow_terminate());
    EXPECT_FALSE(queue.pop(oldest)) << "what waited is dropped";
    EXPECT_FALSE(queue.take_overflow_terminate());
    EXPECT_TRUE(queue.finish_thread());
    queue.close();
}
