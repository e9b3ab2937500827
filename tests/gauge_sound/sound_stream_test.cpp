// SPDX-License-Identifier: MIT
// The GaugeSound library's streams: a file that streams plays as the whole file does, looped and
// once, through rounds of its ring; a file cut while it plays ends; a reader that falls behind is
// counted, not waited for.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "core_fixture.h"
#include "file_fixture.h"
#include "mixer.h"
#include "sound_cache.h"
#include "wave_fixture.h"
#include "wave_reader.h"

using namespace kestrawing::gauge_sound;
using namespace kestrawing::tests;

namespace {

std::vector<uint8_t> read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// A file's bytes whose reads fail from `readable` on, as a disk that gives up.
class FailingBytes : public MemoryBytes {
public:
    FailingBytes(const std::vector<uint8_t>& bytes, size_t readable)
        : MemoryBytes(bytes.data(), bytes.size()), readable_(readable) {}
    size_t read(uint64_t offset, uint8_t* to, size_t count) override {
        return offset + count > readable_ ? 0 : MemoryBytes::read(offset, to, count);
    }

private:
    size_t readable_;
};

}  // namespace

TEST(SoundStream, PlaysAsTheWholeFileDoesLoopedAndOnceAndEndsWhereAFileWasCut) {
    const auto folder = temp_folder("sound_stream_test");
    std::vector<int16_t> samples(30000);
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = int16_t(i % 1000 * 30 - 15000);
    const std::string path = write_file(folder / "s.wav", wave16(samples, 2, 22050));
    // Each part in a scope of its own, its streams gone before the removal.
    for (bool loop : {false, true}) {
        SoundCache whole_cache(1 << 30, 1 << 30), stream_cache(1 << 30, 0);
        const OpenedSound whole = whole_cache.open(path, loop), stream = stream_cache.open(path, loop);
        ASSERT_TRUE(whole.whole && stream.stream) << whole.fault << stream.fault;
        Mixer a, b;
        a.play(playable(whole), "S", loop);
        b.play(playable(stream), "S", loop);
        // Past two rounds of the ring: a file of 15,000 frames read in pieces that end where
        // the file does, so pieces cross the ring's end and have to be cut there.
        for (int block = 0; block < 300; ++block) {
            stream.stream->fill();
            ASSERT_EQ(mixed(a, 1000), mixed(b, 1000)) << loop << " block " << block;
        }
        EXPECT_EQ(a.playing(), loop);
        EXPECT_EQ(b.playing(), loop);
        EXPECT_EQ(stream.stream->shortfalls(), 0u);
    }
    {
        // A file that cannot be read on while it plays: what was read plays, then it ends.
        const std::vector<uint8_t> file = read_file(path);
        WaveLayout layout;
        FailingBytes bytes(file, 44 + 4 * 100);
        ASSERT_EQ(read_wave_layout(bytes, layout), "");
        const auto stream =
            std::make_shared<SoundStream>(std::make_unique<FailingBytes>(file, 44 + 4 * 100), layout, true);
        Mixer mixer;
        mixer.play({nullptr, stream, filters().filter_for(layout.rate)}, "S", true);
        for (int block = 0; block < 10 && mixer.playing(); ++block) {
            stream->fill();
            mixed(mixer, 20000);
        }
        EXPECT_FALSE(mixer.playing());
    }
    std::filesystem::remove_all(folder);
}

// The reader has not kept up: the frames not decoded yet play as silence and are counted, and the
// sound goes on from where the time has got to.
TEST(SoundStream, CountsAShortfallInsteadOfWaiting) {
    const auto folder = temp_folder("sound_stream_shortfall");
    const std::string path = write_file(folder / "s.wav", wave16(std::vector<int16_t>(200000, 1000)));
    {
        SoundCache cache(1 << 30, 0);
        const OpenedSound opened = cache.open(path, false);
        ASSERT_TRUE(opened.stream);
        opened.stream->fill();
        Mixer mixer;
        mixer.play(playable(opened), "", false);
        const std::vector<int16_t> out = left(mixed(mixer, SoundStream::capacity + 1000));
        EXPECT_EQ(out[100], 1000);
        EXPECT_EQ(out.back(), 0);
        EXPECT_GT(opened.stream->shortfalls(), 0u);
    }
    std::filesystem::remove_all(folder);
}
