// SPDX-License-Identifier: MIT
// A file saved anew while it streams, by each of the ways editors save: the save is never refused
// (the stream holds its file only while a refill reads it), and what plays is the old version up
// to where it was decoded, then the new one from its start; never a mix of the two. A new version
// of another rate, and a file deleted for good, end the sound where the old one's frames end.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "mixer.h"
#include "scratch_folder.h"
#include "sound_cache.h"
#include "wave_fixture.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <cstdio>
#endif

using namespace kestrawing::gauge_sound;

namespace {

void write_file(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A save of `bytes` as `path`, the way one editor or another does it; false when refused.
using Save = std::function<bool(const std::string& path, const std::vector<uint8_t>& bytes)>;

#ifdef _WIN32
bool move_file_ex_over(const std::string& path, const std::vector<uint8_t>& bytes) {
    write_file(path + ".tmp", bytes);
    return MoveFileExA((path + ".tmp").c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING);
}
bool replace_file(const std::string& path, const std::vector<uint8_t>& bytes) {
    write_file(path + ".tmp", bytes);
    return ReplaceFileA(path.c_str(), (path + ".tmp").c_str(), nullptr, 0, nullptr, nullptr);
}
bool delete_then_rename(const std::string& path, const std::vector<uint8_t>& bytes) {
    write_file(path + ".tmp", bytes);
    return DeleteFileA(path.c_str()) && MoveFileA((path + ".tmp").c_str(), path.c_str());
}
bool backup_then_rename(const std::string& path, const std::vector<uint8_t>& bytes) {
    write_file(path + ".tmp", bytes);
    return MoveFileExA(path.c_str(), (path + ".bak").c_str(), MOVEFILE_REPLACE_EXISTING) &&
           MoveFileA((path + ".tmp").c_str(), path.c_str());
}
// In place, sharing nothing with anyone meanwhile, as the strictest editor writes.
bool write_in_place(const std::string& path, const std::vector<uint8_t>& bytes) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const bool wrote = WriteFile(file, bytes.data(), DWORD(bytes.size()), &written, nullptr) && written == bytes.size();
    return CloseHandle(file) && wrote;
}
bool delete_for_good(const std::string& path, const std::vector<uint8_t>&) { return DeleteFileA(path.c_str()); }
#else
bool rename_over(const std::string& path, const std::vector<uint8_t>& bytes) {
    write_file(path + ".tmp", bytes);
    return std::rename((path + ".tmp").c_str(), path.c_str()) == 0;
}
bool delete_then_rename(const std::string& path, const std::vector<uint8_t>& bytes) {
    write_file(path + ".tmp", bytes);
    return std::remove(path.c_str()) == 0 && std::rename((path + ".tmp").c_str(), path.c_str()) == 0;
}
bool write_in_place(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(out.flush());
}
bool delete_for_good(const std::string& path, const std::vector<uint8_t>&) { return std::remove(path.c_str()) == 0; }
#endif

std::vector<int16_t> ramp(size_t frames, int from, int period) {
    std::vector<int16_t> samples(frames);
    for (size_t i = 0; i < frames; ++i) samples[i] = int16_t(from + int(i % size_t(period)));
    return samples;
}

std::vector<int16_t> left_of(Mixer& mixer, size_t frames) {
    std::vector<int16_t> stereo(2 * frames);
    mixer.mix(stereo.data(), frames);
    std::vector<int16_t> left(frames);
    for (size_t i = 0; i < frames; ++i) left[i] = stereo[2 * i];
    return left;
}

struct SaveCase {
    const char* name;
    Save save;
    uint32_t new_rate;   // of the new version
    bool plays_the_new;  // else the sound ends after the old one's decoded frames
};

}  // namespace

TEST(StreamSaves, ASaveWhileAFileStreamsIsTakenAndTheNewVersionPlaysFromItsStart) {
    const std::vector<SaveCase> cases = {
#ifdef _WIN32
        {"MoveFileEx over it", move_file_ex_over, 44100, true},
        {"ReplaceFile", replace_file, 44100, true},
        {"delete, then rename", delete_then_rename, 44100, true},
        {"renamed away, then the new one renamed in", backup_then_rename, 44100, true},
        {"written in place, shared with no one", write_in_place, 44100, true},
        {"MoveFileEx over it, another rate", move_file_ex_over, 22050, false},
#else
        {"renamed over it", rename_over, 44100, true},
        {"delete, then rename", delete_then_rename, 44100, true},
        {"written in place", write_in_place, 44100, true},
        {"renamed over it, another rate", rename_over, 22050, false},
#endif
        {"deleted for good", delete_for_good, 44100, false},
    };
    const auto folder = kestrawing::tests::scratch_path("stream_saves");
    std::filesystem::create_directories(folder);
    const std::vector<int16_t> old_version = ramp(100000, 1000, 300), new_version = ramp(50000, -5000, 700);
    FilterBank filters;
    for (const SaveCase& c : cases) {
        const std::string path = (folder / "engine.wav").string();
        write_file(path, wave16(old_version));
        SoundCache cache(1 << 30, 0);  // every file streams
        const OpenedSound opened = cache.open(path, true);
        ASSERT_TRUE(opened.stream) << c.name << ": " << opened.fault;
        Mixer mixer;
        mixer.play({nullptr, opened.stream, filters.filter_for(44100)}, "ENGINE", true);
        opened.stream->fill();
        std::vector<int16_t> played = left_of(mixer, 40000);

        EXPECT_TRUE(c.save(path, wave16(new_version, 1, c.new_rate))) << c.name << ": the save was refused";
        for (int round = 0; round < 3; ++round) {  // a new version is taken once it has settled
            opened.stream->fill();
            const std::vector<int16_t> more = left_of(mixer, 5000);
            played.insert(played.end(), more.begin(), more.end());
            std::this_thread::sleep_for(std::chrono::milliseconds(FileBytes::settle_ms));
        }
        while (played.size() < 300000) {
            opened.stream->fill();
            const std::vector<int16_t> more = left_of(mixer, 10000);
            played.insert(played.end(), more.begin(), more.end());
        }

        const size_t decoded_before = SoundStream::capacity;  // the ring was full when the save came
        size_t wrong = 0, first_wrong = 0;
        for (size_t i = 0; i < played.size(); ++i) {
            const int16_t expected = i < decoded_before ? old_version[i % old_version.size()]
                                     : c.plays_the_new  ? new_version[(i - decoded_before) % new_version.size()]
                                                        : 0;
            if (played[i] != expected && wrong++ == 0) first_wrong = i;
        }
        EXPECT_EQ(wrong, 0u) << c.name << ": from frame " << first_wrong << ", " << played[first_wrong];
        EXPECT_EQ(mixer.playing(), c.plays_the_new) << c.name;
        if (c.plays_the_new) {
            EXPECT_EQ(opened.stream->shortfalls(), 0u) << c.name;
        }
        std::filesystem::remove(path + ".bak");
    }
    std::filesystem::remove_all(folder);
}

// Half written, a new version is not taken: only once it has stayed the same for a while.
TEST(StreamSaves, AVersionStillBeingWrittenIsNotTaken) {
    const auto folder = kestrawing::tests::scratch_path("stream_saves_unsettled");
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "engine.wav").string();
    const std::vector<int16_t> old_version = ramp(100000, 1000, 300), new_version = ramp(50000, -5000, 700);
    write_file(path, wave16(old_version));
    {
        SoundCache cache(1 << 30, 0);
        const OpenedSound opened = cache.open(path, true);
        ASSERT_TRUE(opened.stream);
        FilterBank filters;
        Mixer mixer;
        mixer.play({nullptr, opened.stream, filters.filter_for(44100)}, "ENGINE", true);
        opened.stream->fill();
        std::vector<int16_t> played = left_of(mixer, 40000);
        // The writer grows the file a piece at a time, faster than it settles.
        const std::vector<uint8_t> whole = wave16(new_version);
        for (size_t part = 1; part <= 4; ++part) {
            write_file(path,
                       std::vector<uint8_t>(whole.begin(), whole.begin() + std::ptrdiff_t(whole.size() * part / 4)));
            opened.stream->fill();
            std::this_thread::sleep_for(std::chrono::milliseconds(FileBytes::settle_ms / 4));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(FileBytes::settle_ms + 10));
        while (played.size() < 200000) {
            opened.stream->fill();
            const std::vector<int16_t> more = left_of(mixer, 10000);
            played.insert(played.end(), more.begin(), more.end());
        }
        for (size_t i = 0; i < played.size(); ++i) {
            const int16_t expected = i < SoundStream::capacity
                                         ? old_version[i % old_version.size()]
                                         : new_version[(i - SoundStream::capacity) % new_version.size()];
            ASSERT_EQ(played[i], expected) << "frame " << i;
        }
    }
    std::filesystem::remove_all(folder);
}
