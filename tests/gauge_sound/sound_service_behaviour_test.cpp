// SPDX-License-Identifier: MIT
// GaugeSound.dll's threads, queue and log under wine, heard through a stand-in device that plays
// as fast as the test listens (nothing here depends on the machine's speed): a stop is heard,
// paths resolve against the simulator's folder by one rule, a play that finds every voice busy
// is told once per burst; the callers' queue at its capacity and under eight threads at once,
// the ring to the mixing thread, and the bound of the refusals' log.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "command_queue.h"
#include "mix_ring.h"
#include "pulled_device.h"
#include "refusal_log.h"
#include "service_fixture.h"
#include "wave_fixture.h"
#include "winmm_device.h"

using namespace kestrawing::gauge_sound;
using namespace kestrawing::tests;

namespace {

// Until the log holds `part`, for at most 10 s.
bool logged(const std::string& log, const std::string& part) {
    for (DWORD waited = 0; waited < 10000; waited += 10) {
        if (read_text(log).find(part) != std::string::npos) return true;
        Sleep(10);
    }
    return false;
}

// Both sides of every frame at `level`.
auto all_at(int16_t level) {
    return [level](const std::vector<int16_t>& stereo) {
        return std::all_of(stereo.begin(), stereo.end(), [&](int16_t sample) { return sample == level; });
    };
}

// Ends its threads as it goes, so that the next test's service is the only one heard.
struct Service : TestService {
    explicit Service(const std::string& folder) : TestService(folder, PulledDevice::make) {}
    ~Service() {
        terminate();
        EXPECT_TRUE(ends_within(10000));
    }
};

bool no_thread(void*) { return true; }

// The path of a file from the root with forward slashes: on Windows from the current drive's root.
// Wine takes such a path as one of its host's, so there it is the host's path of the file.
std::string slashed_path(const char* full) {
    using UnixName = char*(__cdecl*)(const WCHAR*);
    const auto unix_name = reinterpret_cast<UnixName>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32"), "wine_get_unix_file_name")));
    if (!unix_name) {
        std::string slashed = full + 2;
        std::replace(slashed.begin(), slashed.end(), '\\', '/');
        return slashed;
    }
    WCHAR wide[MAX_PATH];
    MultiByteToWideChar(CP_ACP, 0, full, -1, wide, MAX_PATH);
    char* name = unix_name(wide);
    const std::string slashed = name;
    HeapFree(GetProcessHeap(), 0, name);
    return slashed;
}

}  // namespace

TEST(SoundServiceBehaviour, AStopIsHeardAndTheThreadsStartAgainAfterATerminate) {
    const std::string folder = temp_folder("gauge_sound_stop");
    write_file(folder + "hum.wav", wave16(std::vector<int16_t>(44100, 2000)));
    Service service(folder);
    service.play("hum.wav", "HUM", true);
    EXPECT_TRUE(PulledDevice::sound().hear(1024, all_at(2000))) << "the loop never played";
    service.stop("HUM");
    EXPECT_TRUE(PulledDevice::sound().hear(1024, all_at(0))) << "the stop was not heard";
    service.terminate();
    EXPECT_TRUE(service.ends_within(10000)) << "a terminate with nothing after it ends the threads";
    service.play("hum.wav", "HUM", true);
    EXPECT_TRUE(service.service->running());
    EXPECT_TRUE(PulledDevice::sound().hear(1024, all_at(2000))) << "a play after the end starts them again";
}

// Relative paths come from the simulator's folder, never the current one; `C:\…`, `\…` and `/…`
// are absolute; `C:x.wav`, which means the current folder of drive C:, is refused and told.
TEST(SoundServiceBehaviour, ResolvesPathsByOneRule) {
    const std::string folder = temp_folder("gauge_sound_paths"), elsewhere = temp_folder("gauge_sound_elsewhere");
    CreateDirectoryA((folder + "sound").c_str(), nullptr);
    CreateDirectoryA((elsewhere + "sound").c_str(), nullptr);
    write_file(folder + "sound\\a.wav", wave16(std::vector<int16_t>(44100, 1111)));
    write_file(elsewhere + "sound\\a.wav", wave16(std::vector<int16_t>(44100, 2222)));
    write_file(elsewhere + "b.wav", wave16(std::vector<int16_t>(44100, 3333)));
    char current[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, current);
    SetCurrentDirectoryA(elsewhere.c_str());
    char full[MAX_PATH];
    GetFullPathNameA((elsewhere + "b.wav").c_str(), MAX_PATH, full, nullptr);
    ASSERT_EQ(full[1], ':') << full;
    std::string from_root = full + 2;  // \…\b.wav, on the current drive
    const std::string slashed = slashed_path(full);
    const std::string drive_relative = std::string(full, 2) + "b.wav";
    {
        Service service(folder);
        const std::vector<std::pair<std::string, int16_t>> heard = {
            {"sound\\a.wav", 1111}, {full, 3333}, {from_root, 3333}, {slashed, 3333}};
        for (const auto& [path, level] : heard) {
            service.play(path, "A", true);
            EXPECT_TRUE(PulledDevice::sound().hear(1024, all_at(level))) << path;
            service.stop("A");
            EXPECT_TRUE(PulledDevice::sound().hear(1024, all_at(0)));
        }
        service.play(drive_relative, "A", true);
        EXPECT_TRUE(logged(service.log, "GaugeSound: " + drive_relative + " (" + drive_relative +
                                            "): is relative to the current folder of drive " + full[0] + ":"))
            << read_text(service.log);
        EXPECT_FALSE(PulledDevice::sound().hear(1024, all_at(3333), 500)) << "played from the drive's current folder";
    }
    SetCurrentDirectoryA(current);
}

// A play that finds all 64 voices busy is told once, naming it; the plays dropped after it in
// the same burst are not; once a voice is free again, the next burst is told anew.
TEST(SoundServiceBehaviour, APlayThatFindsEveryVoiceBusyIsToldOncePerBurst) {
    const std::string folder = temp_folder("gauge_sound_busy");
    write_file(folder + "hum.wav", wave16(std::vector<int16_t>(4410, 100)));
    Service service(folder);
    for (size_t i = 0; i < max_voices; ++i) service.play("hum.wav", "L" + std::to_string(i), true);
    for (const char* alias : {"X1", "X2", "X3"}) service.play("hum.wav", alias, true);
    const std::string told =
        ": all 64 voices are busy; it plays nothing, nor does any play after it until a voice is free";
    EXPECT_TRUE(logged(service.log, "GaugeSound: hum.wav under the alias X1" + told)) << read_text(service.log);
    service.stop("L0");
    service.play("hum.wav", "Y1", true);  // takes the free voice
    service.play("hum.wav");              // a new burst
    EXPECT_TRUE(logged(service.log, "GaugeSound: hum.wav under the empty alias" + told)) << read_text(service.log);
    const std::string log = read_text(service.log);
    EXPECT_EQ(count_of(log, told), 2u) << log;
    EXPECT_EQ(count_of(log, "X2"), 0u) << log;
}

// A file that streams, saved anew by each of the usual means while the library plays it: every
// save is taken, and the new version is heard. The test saves while it does not listen, so the
// mix waits and no refill reads the file meanwhile; that the file is then not held open is what
// lets the save through.
TEST(SoundServiceBehaviour, ASaveOfAFileThatStreamsIsTakenAndTheNewVersionHeard) {
    const std::string folder = temp_folder("gauge_sound_saves");
    const std::string path = folder + "engine.wav";
    const auto version = [](int16_t level) { return wave16(std::vector<int16_t>(1'500'000, level), 2); };  // 6 MB
    write_file(path, version(1000));
    Service service(folder);
    service.play("engine.wav", "ENGINE", true);
    ASSERT_TRUE(PulledDevice::sound().hear(1024, all_at(1000)));
    const auto saved_by = [&](const char* how, int16_t level, const std::function<bool()>& save) {
        Sleep(100);  // the reader's last refill is over
        EXPECT_TRUE(save()) << how << ": the save was refused, error " << GetLastError();
        EXPECT_TRUE(PulledDevice::sound().hear(1024, all_at(level))) << how << ": the new version never played";
    };
    const std::string temporary = folder + "engine.tmp", backup = folder + "engine.bak";
    saved_by("MoveFileEx over it", 2000, [&] {
        write_file(temporary, version(2000));
        return MoveFileExA(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
    });
    saved_by("ReplaceFile", 3000, [&] {
        write_file(temporary, version(3000));
        return ReplaceFileA(path.c_str(), temporary.c_str(), backup.c_str(), 0, nullptr, nullptr) != 0;
    });
    saved_by("delete, then rename", 4000, [&] {
        write_file(temporary, version(4000));
        return DeleteFileA(path.c_str()) && MoveFileA(temporary.c_str(), path.c_str());
    });
    saved_by("written in place, shared with no one", 5000, [&] {
        const std::vector<uint8_t> bytes = version(5000);
        HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        DWORD written = 0;
        const bool wrote = file != INVALID_HANDLE_VALUE &&
                           WriteFile(file, bytes.data(), DWORD(bytes.size()), &written, nullptr) &&
                           written == bytes.size();
        return file != INVALID_HANDLE_VALUE && CloseHandle(file) && wrote;
    });
}

TEST(CommandQueue, HoldsItsCapacityRefusesThe1025thAndATerminateOnAFullRingEmptiesIt) {
    static CommandQueue queue;
    queue.open(no_thread, nullptr);
    SoundCommand command;
    command.kind = SoundCommand::play;
    for (int lap = 0; lap < 3; ++lap) {  // full, emptied, and full again, across the ring's end
        for (size_t i = 0; i < CommandQueue::capacity; ++i) {
            std::snprintf(command.alias, sizeof command.alias, "A%zu", i);
            ASSERT_TRUE(queue.push(command)) << i;
        }
        EXPECT_FALSE(queue.push(command)) << "the 1025th";
        SoundCommand oldest;
        for (size_t i = 0; i < CommandQueue::capacity; ++i) {
            ASSERT_TRUE(queue.pop(oldest));
            ASSERT_EQ(oldest.alias, "A" + std::to_string(i)) << "nothing overwritten, nothing lost";
        }
        EXPECT_FALSE(queue.pop(oldest));
    }
    for (size_t i = 0; i < CommandQueue::capacity; ++i) ASSERT_TRUE(queue.push(command));
    EXPECT_FALSE(queue.take_overflow_terminate());
    EXPECT_TRUE(queue.push(SoundCommand{SoundCommand::terminate, {}, {}, false})) << "never refused";
    EXPECT_TRUE(queue.take_overflow_terminate());
    SoundCommand left;
    EXPECT_FALSE(queue.pop(left)) << "what waited is dropped";
    EXPECT_FALSE(queue.take_overflow_terminate());
    EXPECT_TRUE(queue.push(command)) << "room again";
    EXPECT_TRUE(queue.pop(left));
    EXPECT_TRUE(queue.finish_thread());
    EXPECT_FALSE(queue.thread_running());
}

namespace {
int starts = 0;
bool count_start(void*) { return ++starts, true; }
}  // namespace

// The thread that ends finds a command that came meanwhile and goes on; one that ended is
// started again by the next call, once.
TEST(CommandQueue, ACallAfterTheThreadEndedStartsItAgainOnce) {
    static CommandQueue queue;
    starts = 0;
    queue.open(count_start, nullptr);
    EXPECT_EQ(starts, 1);
    SoundCommand command;
    EXPECT_TRUE(queue.push(command));
    EXPECT_FALSE(queue.finish_thread()) << "a command waits: the thread goes on";
    EXPECT_TRUE(queue.thread_running());
    SoundCommand taken;
    EXPECT_TRUE(queue.pop(taken));
    EXPECT_TRUE(queue.finish_thread());
    EXPECT_FALSE(queue.thread_running());
    EXPECT_TRUE(queue.push(command));
    EXPECT_TRUE(queue.push(command));
    EXPECT_EQ(starts, 2);
    EXPECT_TRUE(queue.thread_running());
}

// Eight threads call at once while the library's thread takes: every call arrives, once, and each
// thread's calls in the order it made them.
TEST(CommandQueue, EightThreadsCallsAllArriveInOrderPerThread) {
    static CommandQueue queue;
    queue.open(no_thread, nullptr);
    constexpr int threads = 8, calls = 20000;
    std::vector<std::thread> callers;
    for (int t = 0; t < threads; ++t)
        callers.emplace_back([t] {
            SoundCommand command;
            for (int i = 0; i < calls; ++i) {
                std::snprintf(command.alias, sizeof command.alias, "%d %d", t, i);
                std::snprintf(command.path, sizeof command.path, "%d", i * 7 + t);
                while (!queue.push(command)) std::this_thread::yield();  // full: the caller tries again
            }
        });
    std::vector<int> next(threads, 0);
    int arrived = 0, wrong = 0;
    SoundCommand command;
    for (const DWORD start = GetTickCount(); arrived < threads * calls && GetTickCount() - start < 60000;) {
        if (!queue.pop(command)) {
            std::this_thread::yield();
            continue;
        }
        int t = -1, i = -1;
        std::sscanf(command.alias, "%d %d", &t, &i);
        const bool in_order = t >= 0 && t < threads && i == next[size_t(t)] && std::atoi(command.path) == i * 7 + t;
        if (!in_order && wrong++ == 0) ADD_FAILURE() << "arrived " << command.alias << " / " << command.path;
        if (t >= 0 && t < threads) next[size_t(t)] = i + 1;
        ++arrived;
    }
    for (std::thread& caller : callers) caller.join();
    EXPECT_EQ(arrived, threads * calls);
    EXPECT_EQ(wrong, 0);
    EXPECT_FALSE(queue.pop(command)) << "nothing more than was sent";
}

TEST(MixRing, HoldsItsCapacityInOrderAndLetsGoOfWhatItHandedOn) {
    static MixRing ring;
    auto sound = std::make_shared<PcmSound>();
    std::weak_ptr<PcmSound> watched = sound;
    for (size_t i = 0; i < MixRing::capacity; ++i) {
        MixCommand command;
        command.alias = std::to_string(i);
        if (i == 0) command.sound.whole = std::move(sound);
        ASSERT_TRUE(ring.push(command)) << i;
    }
    MixCommand extra;
    extra.alias = "extra";
    EXPECT_FALSE(ring.push(extra)) << "full";
    EXPECT_EQ(extra.alias, "extra") << "a refused command stays with the sender";
    MixCommand taken;
    for (size_t i = 0; i < MixRing::capacity; ++i) {
        ASSERT_TRUE(ring.pop(taken));
        ASSERT_EQ(taken.alias, std::to_string(i));
        if (i == 0) {
            EXPECT_FALSE(watched.expired());
            taken = MixCommand{};
            EXPECT_TRUE(watched.expired()) << "the ring's slot still holds the sound it handed on";
        }
    }
    EXPECT_FALSE(ring.pop(taken));
    EXPECT_TRUE(ring.push(extra));
}

// Past its bound the log starts afresh, saying so: it never grows beyond it.
TEST(RefusalLog, NeverGrowsPastItsBound) {
    const std::string path = temp_folder("gauge_sound_log") + "GaugeSound.log";
    DeleteFileA(path.c_str());
    RefusalLog log(path);
    bool restarted = false;
    for (int i = 0; i < 1500; ++i) {
        const std::string name = "missing_" + std::to_string(i) + ".wav";
        log.refuse(name, "C:\\FS9\\" + name, {}, "cannot be opened: no such file");
        const std::string text = read_text(path);
        ASSERT_LE(text.size(), RefusalLog::most_bytes) << i;
        ASSERT_NE(text.find(name), std::string::npos) << i;
        restarted =
            restarted || text.rfind("GaugeSound: the earlier lines were dropped to keep this log small\r\n", 0) == 0;
    }
    EXPECT_TRUE(restarted);
    log.refuse("missing_1499.wav", "C:\\FS9\\missing_1499.wav", {}, "cannot be opened: no such file");
    EXPECT_EQ(count_of(read_text(path), "missing_1499.wav"), 2u) << "told once: named as given and as resolved";
}

// What Windows requires of a PCM format, and wine does not check: the block is one whole frame,
// the byte rate the rate's frames.
TEST(WinmmDevice, AsksForWholeFramesOfSixteenBitPcm) {
    for (const uint16_t channels : {1, 2})
        for (const uint32_t rate : {22050u, 44100u, 48000u}) {
            const WAVEFORMATEX format = pcm_format(rate, channels);
            EXPECT_EQ(format.wFormatTag, WAVE_FORMAT_PCM);
            EXPECT_EQ(format.nChannels, channels);
            EXPECT_EQ(format.nSamplesPerSec, rate);
            EXPECT_EQ(format.wBitsPerSample, 16);
            EXPECT_EQ(format.nBlockAlign, channels * sizeof(int16_t)) << channels;
            EXPECT_EQ(format.nAvgBytesPerSec, rate * channels * sizeof(int16_t)) << rate;
            EXPECT_EQ(format.cbSize, 0);
        }
}
