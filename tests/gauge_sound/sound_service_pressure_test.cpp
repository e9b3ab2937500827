// SPDX-License-Identifier: MIT
// GaugeSound.dll's threads under pressure, through a stand-in device that plays four times as fast
// as real time and keeps what it played, so what is checked is what was played, not how soon:
// sounds of 500 rates held within the library's memory bound, an allocation that fails refusing
// that one sound while stops and a terminate go on working, and a stream refilled without a gap
// while a burst of plays each makes a filter of its own.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <new>
#include <string>
#include <vector>

#include "file_fixture.h"
#include "rate_filter.h"
#include "real_time_device.h"
#include "scratch_folder.h"
#include "sound_service.h"
#include "wave_fixture.h"
#include "wave_reader.h"

using namespace kestrawing::gauge_sound;
using namespace kestrawing::tests;

// Every allocation of the process goes through these, so the test sees the library's own memory
// at its highest, and can make the large ones fail.
namespace {
std::atomic<size_t> live_bytes{0};
std::atomic<size_t> peak_bytes{0};
std::atomic<size_t> failing_from{SIZE_MAX};  // allocations of this many bytes or more fail
constexpr size_t header = 16;                // where each block keeps its size
}  // namespace

void* operator new(std::size_t size) {
    if (size >= failing_from.load()) throw std::bad_alloc();
    void* block = HeapAlloc(GetProcessHeap(), 0, size + header);
    if (!block) throw std::bad_alloc();
    *static_cast<size_t*>(block) = size;
    const size_t now = live_bytes.fetch_add(size) + size;
    for (size_t peak = peak_bytes.load(); now > peak && !peak_bytes.compare_exchange_weak(peak, now);) continue;
    return static_cast<char*>(block) + header;
}
void operator delete(void* pointer) noexcept {
    if (!pointer) return;
    char* block = static_cast<char*>(pointer) - header;
    live_bytes.fetch_sub(*reinterpret_cast<size_t*>(block));
    HeapFree(GetProcessHeap(), 0, block);
}
void operator delete(void* pointer, std::size_t) noexcept { operator delete(pointer); }

namespace {

constexpr double speed = 4;

DeviceRecord& record() {
    static DeviceRecord shared;
    return shared;
}

std::unique_ptr<OutputDevice> fast_device() { return std::make_unique<RealTimeDevice>(record(), speed); }

std::string folder_of_test(const std::string& name) {
    const std::string folder = scratch_path(name).string() + "\\";
    CreateDirectoryA(folder.c_str(), nullptr);
    return folder;
}

// A service of the test's own with the fast device; never freed, since its threads may still be
// returning when a test ends.
SoundService& started(const std::string& folder, size_t stream_above = 2u << 20) {
    SoundService::Setup setup;
    setup.make_device = fast_device;
    setup.folder = folder;
    setup.log_path = folder + "GaugeSound.log";
    setup.stream_above = stream_above;
    setup.end_after_terminate_ms = 300;
    DeleteFileA(setup.log_path.c_str());
    auto* service = new SoundService;
    service->open(std::move(setup));
    return *service;
}

bool call(SoundService& service, SoundCommand::Kind kind, const std::string& path = "", const std::string& alias = "",
          bool loop = false) {
    SoundCommand command;
    command.kind = kind;
    std::snprintf(command.path, sizeof command.path, "%s", path.c_str());
    std::snprintf(command.alias, sizeof command.alias, "%s", alias.c_str());
    command.loop = loop;
    return service.push(command);
}

size_t played_samples() {
    return record().look([](DeviceRecord& r) { return r.played.size(); });
}

// Waits until a sample of `side` played after `from` is `level`; where the record got to then.
size_t heard(size_t from, size_t side, int16_t level, DWORD most_ms = 30000) {
    for (DWORD waited = 0; waited < most_ms; waited += 10) {
        const size_t at = record().look([&](DeviceRecord& r) {
            for (size_t i = from + side; i < r.played.size(); i += 2)
                if (r.played[i] == level) return r.played.size();
            return size_t(0);
        });
        if (at) return at;
        Sleep(10);
    }
    ADD_FAILURE() << "never heard " << level << " on side " << side;
    return played_samples();
}

bool ends_within(SoundService& service, DWORD ms) {
    for (DWORD waited = 0; waited < ms && service.running(); waited += 10) Sleep(10);
    return !service.running();
}

// Room in the record for every test, made before any of them measures or makes memory fail.
const bool record_reserved = [] {
    record().played.reserve(size_t(2 * output_rate * speed * 120));
    return true;
}();

}  // namespace

// What a panel that collects its sounds from many sources plays: 500 rates, one after another.
// The library's memory at its highest stays within what its filters and these small sounds may
// take, well inside the whole bound it states.
TEST(SoundServiceMemory, SoundsOfFiveHundredRatesStayWithinTheLibrarysBound) {
    const std::string folder = folder_of_test("gauge_sound_rates");
    for (uint32_t i = 0; i < 500; ++i) {
        const uint32_t rate = lowest_rate + i * 367;
        write_file(folder + std::to_string(rate) + ".wav", wave16(std::vector<int16_t>(rate / 50, 100), 1, rate));
    }
    write_file(folder + "first.wav", wave16(std::vector<int16_t>(output_rate / 10, 4000)));
    write_file(folder + "last.wav", wave16(std::vector<int16_t>(output_rate, 5000)));
    SoundService& service = started(folder);
    ASSERT_TRUE(call(service, SoundCommand::play, "first.wav"));
    heard(heard(played_samples(), 0, 4000), 0, 0);  // the threads, the mixer and its device made
    const size_t before = live_bytes.load();
    peak_bytes.store(before);
    for (uint32_t i = 0; i < 500; ++i)
        while (!call(service, SoundCommand::play, std::to_string(lowest_rate + i * 367) + ".wav")) Sleep(1);
    ASSERT_TRUE(call(service, SoundCommand::play, "last.wav", "LAST"));
    heard(played_samples(), 0, 5000);
    const size_t most = peak_bytes.load() - before;
    EXPECT_LE(most, FilterBank::default_bound + (8u << 20)) << "the filters' bound and the sounds' few MiB";
    EXPECT_LE(most, size_t(130) << 20) << "the library's whole bound";
    call(service, SoundCommand::terminate);
    EXPECT_TRUE(ends_within(service, 3000));
}

// Memory runs out for one sound's filter: that sound is refused with a line in the log, and the
// one that plays, its stop, another play and the terminate all go on working.
TEST(SoundServiceMemory, AnAllocationThatFailsRefusesThatSoundAloneAndStopsAndTerminateStillWork) {
    const std::string folder = folder_of_test("gauge_sound_allocation");
    write_file(folder + "hum.wav", wave16(std::vector<int16_t>(output_rate, 2000)));
    write_file(folder + "odd.wav", wave16(std::vector<int16_t>(191999, 3000), 1, 191999));  // a filter of 1.3 MB
    SoundService& service = started(folder);
    ASSERT_TRUE(call(service, SoundCommand::play, "hum.wav", "HUM", true));
    heard(played_samples(), 0, 2000);
    failing_from.store(1u << 20);
    ASSERT_TRUE(call(service, SoundCommand::play, "odd.wav", "ODD", true));
    const std::string line =
        "GaugeSound: odd.wav (" + folder + "odd.wav): does not fit in the memory left; it plays nothing\r\n";
    for (int waited = 0; waited < 10000 && read_text(folder + "GaugeSound.log").find(line) == std::string::npos;
         waited += 10)
        Sleep(10);
    EXPECT_NE(read_text(folder + "GaugeSound.log").find(line), std::string::npos)
        << read_text(folder + "GaugeSound.log");
    const size_t stopped_from = played_samples();
    call(service, SoundCommand::stop, "", "HUM");
    const size_t quiet = heard(stopped_from, 0, 0);
    Sleep(200);
    EXPECT_EQ(record().look([&](DeviceRecord& r) {
        int16_t most = 0;
        for (size_t i = quiet; i < r.played.size(); ++i) most = std::max<int16_t>(most, r.played[i]);
        return most;
    }),
              0)
        << "the stop was heard, and nothing of the refused sound";
    ASSERT_TRUE(call(service, SoundCommand::play, "hum.wav", "AGAIN"));
    heard(quiet, 0, 2000);
    failing_from.store(SIZE_MAX);
    ASSERT_TRUE(call(service, SoundCommand::play, "odd.wav", "ODD", true));
    heard(played_samples(), 0, 3000);
    call(service, SoundCommand::terminate);
    EXPECT_TRUE(ends_within(service, 3000)) << "the terminate was taken";
}

// A looping stream plays on, not a frame missing, while 100 plays come at once that each make a
// filter of their own (the rates are odd, and each has the largest table): the reader refills the
// stream between them, so the burst never drains its ring of 1.5 s.
TEST(SoundServiceStreams, AStreamPlaysOnWithoutAGapWhileAHundredOddRateSoundsStart) {
    const std::string folder = folder_of_test("gauge_sound_burst");
    std::vector<int16_t> stream(2 * 5 * output_rate);
    for (size_t i = 0; i < stream.size(); i += 2) stream[i] = 3000;  // left 3000, right silent
    write_file(folder + "stream.wav", wave16(stream, 2));
    std::vector<int16_t> marker(2 * output_rate);
    for (size_t i = 1; i < marker.size(); i += 2) marker[i] = 5000;  // right only
    write_file(folder + "marker.wav", wave16(marker, 2));
    for (uint32_t i = 0; i < 100; ++i) {
        const uint32_t rate = 150001 + 2 * i;
        write_file(folder + "odd" + std::to_string(i) + ".wav", wave16(std::vector<int16_t>(rate / 50), 1, rate));
    }
    SoundService& service = started(folder, 256u << 10);
    ASSERT_TRUE(call(service, SoundCommand::play, "stream.wav", "STREAM", true));
    const size_t from = heard(played_samples(), 0, 3000);
    for (uint32_t i = 0; i < 100; ++i)
        ASSERT_TRUE(call(service, SoundCommand::play, "odd" + std::to_string(i) + ".wav"));
    ASSERT_TRUE(call(service, SoundCommand::play, "marker.wav", "MARK"));
    const size_t to = heard(from, 1, 5000);
    const auto [gaps, seconds] = record().look([&](DeviceRecord& r) {
        size_t missing = 0;
        for (size_t i = from; i < to; i += 2) missing += r.played[i] != 3000;
        return std::pair<size_t, double>(missing, double(to - from) / 2 / output_rate);
    });
    EXPECT_EQ(gaps, 0u) << "frames of the stream missing in " << seconds << " s";
    EXPECT_GT(seconds, 1.5) << "the burst outlasts the stream's ring";
    call(service, SoundCommand::terminate);
    EXPECT_TRUE(ends_within(service, 3000));
}
