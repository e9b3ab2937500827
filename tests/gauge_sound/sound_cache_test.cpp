// SPDX-License-Identifier: MIT
// The GaugeSound library's cache of decoded sounds, keyed by a file's identity: its bound, its
// least-recently-used order, the size that starts streaming, an edited file's new content and its
// old sound counted until it ends, a file larger than the bound.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>

#include "core_fixture.h"
#include "file_fixture.h"
#include "mixer.h"
#include "sound_cache.h"
#include "wave_fixture.h"

using namespace kestrawing::gauge_sound;
using namespace kestrawing::tests;

TEST(SoundCache, KeepsWithinItsBoundEvictsTheLeastRecentlyUsedAndNeverAPlayingSound) {
    const auto folder = temp_folder("sound_cache_test");
    const auto write = [&](const std::string& name, size_t samples) {
        return write_file(folder / name, wave16(std::vector<int16_t>(samples, 1)));
    };
    const std::string a = write("a.wav", 300), b = write("b.wav", 300), c = write("c.wav", 300);
    SoundCache cache(1300, 1000);
    std::weak_ptr<const PcmSound> a_kept, b_kept;
    {
        const OpenedSound first = cache.open(a, false), second = cache.open(b, false);
        ASSERT_TRUE(first.whole && second.whole);
        a_kept = first.whole;
        b_kept = second.whole;
        EXPECT_EQ(cache.open(a, false).whole, first.whole);  // decoded once
        EXPECT_TRUE(cache.open(c, false).stream) << "a and b are playing: no room, so c streams";
    }
    EXPECT_FALSE(b_kept.expired());
    EXPECT_TRUE(cache.open(a, false).whole);  // a used again: b is now the oldest
    EXPECT_TRUE(cache.open(c, false).whole);
    EXPECT_TRUE(b_kept.expired()) << "the least recently used made room";
    EXPECT_FALSE(a_kept.expired());
    EXPECT_LE(cache.bytes(), 1300u);
    EXPECT_TRUE(cache.open(write("big.wav", 600), false).stream) << "above the stream bound";
    EXPECT_NE(cache.open((folder / "missing.wav").string(), false).fault.find("cannot be opened"), std::string::npos);
    std::filesystem::remove_all(folder);
}

// "More than" the size that starts streaming: a file of exactly that many bytes of samples is
// decoded whole, one of a sample more streams.
TEST(SoundCache, StreamsAFileWhoseSamplesTakeMoreThanTheSizeGiven) {
    const auto folder = temp_folder("sound_cache_stream_above");
    const std::string path = write_file(folder / "s.wav", wave16(std::vector<int16_t>(500, 1)));  // 1000 bytes
    const std::string longer = write_file(folder / "t.wav", wave16(std::vector<int16_t>(501, 1)));
    const struct {
        size_t stream_above;
        const std::string& file;
        bool streams;
    } cases[] = {
        {1000, path, false}, {999, path, true}, {1001, path, false}, {1000, longer, true}, {1001, longer, true}};
    for (const auto& one : cases) {
        SoundCache cache(1 << 20, one.stream_above);
        const OpenedSound opened = cache.open(one.file, false);
        EXPECT_EQ(bool(opened.stream), one.streams) << one.stream_above << " " << one.file;
        EXPECT_EQ(bool(opened.whole), !one.streams) << one.stream_above << " " << one.file;
    }
    std::filesystem::remove_all(folder);
}

// An edited file's old sound, still playing, counts against the bound until it ends: the cache
// never holds more than its bound.
TEST(SoundCache, CountsAnEditedFilesOldSoundUntilItEnds) {
    const auto folder = temp_folder("sound_cache_edited_counted");
    const std::string a = write_file(folder / "a.wav", wave16(std::vector<int16_t>(300, 1)));
    const std::string b = write_file(folder / "b.wav", wave16(std::vector<int16_t>(300, 2)));
    SoundCache cache(1300, 1000);
    OpenedSound old_a = cache.open(a, false);
    write_file(a, wave16(std::vector<int16_t>(301, 3)));  // another size: another version
    const OpenedSound new_a = cache.open(a, false);
    ASSERT_TRUE(old_a.whole && new_a.whole);
    EXPECT_NE(old_a.whole, new_a.whole);
    EXPECT_TRUE(cache.open(b, false).stream) << "both versions of a play: no room";
    EXPECT_LE(cache.bytes(), 1300u);
    std::weak_ptr<const PcmSound> gone = old_a.whole;
    old_a.whole.reset();  // the old sound ends
    EXPECT_TRUE(cache.open(b, false).whole) << "the old sound made room once it ended";
    EXPECT_TRUE(gone.expired());
    EXPECT_LE(cache.bytes(), 1300u);
    std::filesystem::remove_all(folder);
}

// A developer saves a new SND3.wav and plays it again: the new one plays, whatever its size.
TEST(SoundCache, AnEditedFilePlaysItsNewContentAtTheNextPlay) {
    const auto folder = temp_folder("sound_cache_edited");
    const std::string path = write_file(folder / "SND3.wav", wave16({100, 100}));
    SoundCache cache(1 << 20, 1 << 20);
    const auto played = [&] {
        Mixer mixer;
        mixer.play(playable(cache.open(path, false)), "", false);
        return left(mixed(mixer, 2));
    };
    EXPECT_EQ(played(), (std::vector<int16_t>{100, 100}));
    const auto before = std::filesystem::last_write_time(path);
    write_file(path, wave16({200, 200}));  // the same size
    std::filesystem::last_write_time(path, before + std::chrono::seconds(2));
    EXPECT_EQ(played(), (std::vector<int16_t>{200, 200}));
    write_file(path, wave16({300, 300, 300}));
    EXPECT_EQ(played(), (std::vector<int16_t>{300, 300}));
    std::filesystem::remove_all(folder);
}

// Larger than the cache's whole bound (64 MiB in the library): streamed, and it plays.
TEST(SoundCache, AFileLargerThanTheBoundStreams) {
    const auto folder = temp_folder("sound_cache_large");
    const std::string path = (folder / "large.wav").string();
    {
        const uint32_t bytes = 70u << 20;
        kestrawing::gauge_sound::WaveHeaderFields fields;
        std::vector<uint8_t> header = kestrawing::gauge_sound::wave_header(fields, bytes);
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(header.data()), std::streamsize(header.size()));
        const std::vector<uint8_t> second(44100 * 4, 0x10);
        for (uint32_t written = 0; written < bytes; written += uint32_t(second.size()))
            out.write(reinterpret_cast<const char*>(second.data()), std::streamsize(second.size()));
    }
    {
        SoundCache cache(64u << 20, 2u << 20);
        const OpenedSound opened = cache.open(path, true);
        ASSERT_TRUE(opened.stream) << opened.fault;
        EXPECT_EQ(cache.bytes(), 0u);
        Mixer mixer;
        mixer.play(playable(opened), "BIG", true);
        opened.stream->fill();
        EXPECT_EQ(left(mixed(mixer, 3)), (std::vector<int16_t>{0x1010, 0x1010, 0x1010}));
        // A file that streams may be moved aside and saved anew while it plays, as an editor
        // keeping a backup saves it.
        std::filesystem::rename(path, folder / "large.bak");
        write_file(path, wave16({1}));
        EXPECT_EQ(left(mixed(mixer, 3)), (std::vector<int16_t>{0x1010, 0x1010, 0x1010}));
    }
    std::filesystem::remove_all(folder);
}
