// SPDX-License-Identifier: MIT
// Our GaugeSound.dll under wine, found the platform's way (the test's library search path names
// its folder) and driven by the real Kestrawing.gau: every command frame is taken, a 20 MB wave
// file included, and after the pre-kill the library ends its threads and unloads by itself; the
// table of formats played through it, every refusal told once in the log beside it. Registered
// once as it is and once with wine's audio drivers switched off. The calls' times are the
// benchmark's (perf/gauge_sound_calls.cpp).
#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>
#include <string>
#include <vector>

#include "substitute_host.h"
#include "wave_fixture.h"
#include "wave_formats.h"

using namespace kestrawing::host;

namespace {

std::string program_folder() {
    char name[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, name, MAX_PATH);
    std::string folder(name, length);
    return folder.substr(0, folder.find_last_of("\\/") + 1);
}

void write_file(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// The simulator's main folder is the program's: the module's relative paths land there.
void write_sounds() {
    const std::string folder = program_folder() + "sound\\Kestra\\";
    CreateDirectoryA((program_folder() + "sound").c_str(), nullptr);
    CreateDirectoryA(folder.c_str(), nullptr);
    std::vector<int16_t> long_tone(10'000'000);  // 20 MB of samples, 113 s of stereo
    for (size_t i = 0; i < long_tone.size(); ++i) long_tone[i] = int16_t((i / 2) % 100 * 100);
    write_file(folder + "SND1.wav", wave16(long_tone, 2));
    write_file(folder + "SND2.wav", wave16(std::vector<int16_t>(4410, 8000)));
    write_file(folder + "SND3.wav", {'R', 'I', 'F', 'F', 1, 2, 3});  // broken; SND4.wav is missing
}

bool same_file(const std::string& a, const std::string& b) {
    BY_HANDLE_FILE_INFORMATION info[2] = {};
    const std::string paths[2] = {a, b};
    for (int i = 0; i < 2; ++i) {
        HANDLE file = CreateFileA(paths[i].c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
        if (file == INVALID_HANDLE_VALUE) return false;
        GetFileInformationByHandle(file, &info[i]);
        CloseHandle(file);
    }
    return info[0].dwVolumeSerialNumber == info[1].dwVolumeSerialNumber &&
           info[0].nFileIndexHigh == info[1].nFileIndexHigh && info[0].nFileIndexLow == info[1].nFileIndexLow;
}

// The library unloads once its thread has given up the thread's own reference; bounded wait.
bool unloads_within(DWORD ms) {
    for (DWORD waited = 0; waited < ms; waited += 10) {
        if (!GetModuleHandleA("GaugeSound")) return true;
        Sleep(10);
    }
    return !GetModuleHandleA("GaugeSound");
}

// A copy of the library in a folder of its own in the temporary folder, loaded, its log gone.
struct LibraryCopy {
    using Play = int(__cdecl*)(const char*, const char*, int);
    using Terminate = int(__cdecl*)();

    explicit LibraryCopy(const std::string& name) {
        char temp[MAX_PATH];
        GetTempPathA(MAX_PATH, temp);
        folder = std::string(temp) + name + "_" + std::to_string(GetCurrentProcessId()) + "\\";
        CreateDirectoryA(folder.c_str(), nullptr);
        path = folder + "GaugeSound.dll";
        log = folder + "GaugeSound.log";
        DeleteFileA(log.c_str());
        if (!CopyFileA(KESTRAWING_OUR_GAUGE_SOUND, path.c_str(), FALSE)) return;
        library = LoadLibraryA(path.c_str());
        if (!library) return;
        play = reinterpret_cast<Play>(reinterpret_cast<void*>(GetProcAddress(library, "GaugePlaySound")));
        terminate = reinterpret_cast<Terminate>(reinterpret_cast<void*>(GetProcAddress(library, "TerminateSounds")));
    }
    bool loaded() const { return play && terminate; }
    // Gives the test's reference up; true once the library has unloaded by itself.
    bool unloads() {
        FreeLibrary(library);
        for (int waited = 0; waited < 5000 && GetModuleHandleA(path.c_str()); waited += 10) Sleep(10);
        return !GetModuleHandleA(path.c_str());
    }

    std::string folder, path, log;
    HMODULE library = nullptr;
    Play play = nullptr;
    Terminate terminate = nullptr;
};

class OurGaugeSound : public ::testing::Test {
protected:
    static void SetUpTestSuite() { write_sounds(); }
};

}  // namespace

TEST_F(OurGaugeSound, TheModuleBindsItAndTakesEveryCommandFrame) {
    ASSERT_EQ(GetModuleHandleA("GaugeSound"), nullptr);
    SubstituteHost host(KESTRAWING_MODULE_PATH);
    kestrawing::module::GaugeHeader& gauge = host.gauge("Kestrawing_XMLSound");
    host.set_recording(false);
    host.send_service(gauge, 4);
    host.send_service(gauge, 6);
    char bound[MAX_PATH] = {};
    ASSERT_NE(GetModuleHandleA("GaugeSound"), nullptr);
    GetModuleFileNameA(GetModuleHandleA("GaugeSound"), bound, MAX_PATH);
    ASSERT_TRUE(same_file(bound, KESTRAWING_OUR_GAUGE_SOUND)) << bound;
    // The loading frame has passed; the library's thread loads the audio drivers once, now, as
    // the simulator goes on drawing its frames.
    Sleep(300);

    // The 20 MB loop, a short sound, a broken and a missing file, a replacement, a loop and its
    // stop, the stop-all, and the big loop again, which the pre-kill finds playing.
    const std::vector<std::pair<const char*, double>> commands = {
        {"XMLSND1", 2}, {"XMLSND2", 1}, {"XMLSND3", 1},    {"XMLSND4", 1}, {"XMLSND1", 1},
        {"XMLSND2", 2}, {"XMLSND2", 3}, {"XMLStopSND", 1}, {"XMLSND1", 2}, {"XMLSND2", 2}};
    for (const auto& [name, value] : commands) {
        host.named_variables().write(name, value);
        host.send_service(gauge, 6);
        EXPECT_EQ(host.named_variables().read(name), 0.0) << name;
        Sleep(30);  // the library's thread at work between frames, as in the simulator
    }
    host.send_service(gauge, 12);
    EXPECT_TRUE(unloads_within(5000)) << "the library stayed loaded after the pre-kill";
}

TEST_F(OurGaugeSound, DirectCallsAreTakenWhileItsThreadsWorkAndWhatDoesNotFitIsRefused) {
    HMODULE library = LoadLibraryA("GaugeSound");
    ASSERT_NE(library, nullptr);
    using Play = int(__cdecl*)(const char*, const char*, int);
    using Stop = int(__cdecl*)(const char*);
    using Terminate = int(__cdecl*)();
    const auto play = reinterpret_cast<Play>(reinterpret_cast<void*>(GetProcAddress(library, "GaugePlaySound")));
    const auto stop = reinterpret_cast<Stop>(reinterpret_cast<void*>(GetProcAddress(library, "GaugeStopSound")));
    const auto terminate =
        reinterpret_cast<Terminate>(reinterpret_cast<void*>(GetProcAddress(library, "TerminateSounds")));
    ASSERT_TRUE(play && stop && terminate);

    // The big file by its absolute path and by the relative one, under 40 aliases and the empty
    // one: more sounds than the mixer's voices, while the first decode is still running.
    const std::string absolute = program_folder() + "sound\\Kestra\\SND1.wav";
    for (int i = 0; i < 80; ++i) {
        const std::string alias = i % 2 ? "" : "A" + std::to_string(i);
        const char* path = i % 3 ? absolute.c_str() : "sound\\Kestra\\SND1.wav";
        EXPECT_EQ(play(path, alias.c_str(), i % 4 == 0), 1);
    }
    for (int i = 0; i < 80; i += 2) EXPECT_EQ(stop(("A" + std::to_string(i)).c_str()), 1);
    EXPECT_EQ(terminate(), 1);

    // What does not fit the library's records is refused, not cut.
    EXPECT_EQ(play(std::string(MAX_PATH, 'x').c_str(), "", 0), 0);
    EXPECT_EQ(play("sound\\Kestra\\SND2.wav", std::string(64, 'a').c_str(), 1), 0);
    EXPECT_EQ(stop(std::string(64, 'a').c_str()), 0);
    EXPECT_EQ(stop(std::string(63, 'a').c_str()), 1);
    EXPECT_EQ(play("sound\\Kestra\\SND2.wav", "SND2", 1), 1);
    EXPECT_EQ(stop("SND2"), 1);
    EXPECT_EQ(stop("nothing plays here"), 1);
    Sleep(100);
    EXPECT_EQ(play("sound\\Kestra\\SND1.wav", "SND1", 1), 1);
    terminate();
    FreeLibrary(library);
    EXPECT_TRUE(unloads_within(5000)) << "the library stayed loaded after its last reference was given up";
}

// Calls faster than the library's thread takes them (it looks every 5 ms): once its 1024 slots
// are full, a stop says 0, and a terminate is still taken.
TEST_F(OurGaugeSound, ACallThatFindsTheQueueFullSaysSo) {
    LibraryCopy copy("gauge_sound_full");
    ASSERT_TRUE(copy.loaded());
    using Stop = int(__cdecl*)(const char*);
    const auto stop = reinterpret_cast<Stop>(reinterpret_cast<void*>(GetProcAddress(copy.library, "GaugeStopSound")));
    int taken = 0, refused = 0;
    for (int i = 0; i < 20000; ++i) (stop("SND1") ? taken : refused) += 1;
    EXPECT_GE(taken, 1024);
    EXPECT_GT(refused, 0) << "every one of 20,000 calls said it was taken";
    EXPECT_EQ(copy.terminate(), 1);
    EXPECT_TRUE(copy.unloads());
}

// The table of formats through a copy of the library in a folder of its own, as a simulator's
// main folder holds it: what plays leaves no word in the log beside the library, each refusal one
// line with its reason, however often it is played.
TEST_F(OurGaugeSound, PlaysTheTableOfFormatsAndTellsEachRefusalOnceInItsLog) {
    LibraryCopy copy("gauge_sound_wine");
    ASSERT_TRUE(copy.loaded());
    const std::string& folder = copy.folder;
    kestrawing::tests::write_wave_format_files(folder);
    const auto play = copy.play;
    const auto cases = kestrawing::tests::wave_format_cases();
    for (int round = 0; round < 2; ++round)
        for (size_t i = 0; i < cases.size(); ++i) {
            const std::string path = folder + "SND" + std::to_string(i + 1) + ".wav";
            EXPECT_EQ(play(path.c_str(), "", 0), 1);
            Sleep(20);
        }
    Sleep(1000);
    std::ifstream in(copy.log, std::ios::binary);
    const std::string log{std::istreambuf_iterator<char>(in), {}};
    for (size_t i = 0; i < cases.size(); ++i) {
        const std::string named = "SND" + std::to_string(i + 1) + ".wav): byte ";
        size_t lines = 0;
        for (size_t at = log.find(named); at != std::string::npos; at = log.find(named, at + 1)) ++lines;
        EXPECT_EQ(lines, *cases[i].refusal ? 1u : 0u) << cases[i].name << "\n" << log;
        if (*cases[i].refusal) {
            EXPECT_NE(log.find(cases[i].refusal), std::string::npos) << cases[i].name;
        }
    }
    copy.terminate();
    EXPECT_TRUE(copy.unloads()) << "the copy stayed loaded";
}

namespace {

std::string read_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Until the log holds `part`, for at most `ms`.
bool logged(const std::string& log, const std::string& part, DWORD ms = 10000) {
    for (DWORD waited = 0; waited < ms; waited += 10) {
        if (read_text(log).find(part) != std::string::npos) return true;
        Sleep(10);
    }
    return false;
}

}  // namespace

// The library loaded from a folder other than the program's: relative paths still come from the
// program's folder, the simulator's main folder. Any loop flag but 0 loops: 64 loops of a short
// sound still hold every voice a second later, which the next play is told of; played once, they
// have ended by then.
TEST_F(OurGaugeSound, ALibraryElsewhereTakesPathsFromTheProgramsFolderAndAnyNonzeroLoopFlagLoops) {
    LibraryCopy copy("gauge_sound_elsewhere");
    ASSERT_TRUE(copy.loaded());
    const std::string id = std::to_string(GetCurrentProcessId());
    const std::string& log = copy.log;
    const auto play = copy.play;

    // A broken file beside the program, none beside the library: the refusal names the program's.
    const std::string name = "gauge_sound_relative_" + id + ".wav";
    write_file(program_folder() + name, {'R', 'I', 'F', 'F'});
    EXPECT_EQ(play(name.c_str(), "", 0), 1);
    EXPECT_TRUE(logged(log, "GaugeSound: " + name + " (" + program_folder() + name + "): byte 0:")) << read_text(log);

    const std::string sound = copy.folder + "short.wav";
    write_file(sound, wave16(std::vector<int16_t>(2205, 500)));  // 50 ms
    const std::string busy = ": all 64 voices are busy";
    for (const int flag : {0, 1, 2, -1}) {
        for (int i = 0; i < 64; ++i) play(sound.c_str(), ("L" + std::to_string(i)).c_str(), flag);
        Sleep(1000);
        const std::string after = "after" + std::to_string(flag);
        EXPECT_EQ(play(sound.c_str(), after.c_str(), 0), 1) << "taken, whatever the voices";
        const std::string line = sound + " under the alias " + after + busy;
        EXPECT_EQ(logged(log, line, flag ? 10000 : 1000), flag != 0) << "loop flag " << flag << "\n" << read_text(log);
        copy.terminate();
    }
    EXPECT_TRUE(copy.unloads()) << "the copy stayed loaded";
    DeleteFileA((program_folder() + name).c_str());
}
