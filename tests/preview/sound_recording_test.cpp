// SPDX-License-Identifier: MIT
// The bench's sound.wav: each call of the sound library takes effect at the sample of its
// scenario time, and the file ends at the length it was given whatever calls come later.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "scratch_folder.h"
#include "sound_recording.h"
#include "wave_fixture.h"

using namespace kestrawing::scenario;

using namespace kestrawing::driver;

using namespace kestrawing::render;
using namespace kestrawing::host;

namespace {

namespace fs = std::filesystem;

// The defaults let a stop or terminate call leave out the path and the loop flag.
SoundCall call(double time, SoundOperation operation, const std::string& path = "", const std::string& alias = "",
               int loop = 0) {
    return SoundCall{time, operation, path, alias, loop};
}

Frame frame_with(std::vector<SoundCall> calls) {
    Frame frame;
    frame.sound_calls = std::move(calls);
    return frame;
}

class SoundRecordingTest : public ::testing::Test {
protected:
    // Only SND5.wav is written, so a call that names any other file asks for a sound that isn't in
    // the folder.
    SoundRecordingTest() {
        fs::create_directories(sounds);
        const std::vector<uint8_t> tone = wave16(std::vector<int16_t>(441, 1000));  // 10 ms at 44,100 Hz
        std::ofstream(sounds / "SND5.wav", std::ios::binary)
            .write(reinterpret_cast<const char*>(tone.data()), std::streamsize(tone.size()));
    }
    ~SoundRecordingTest() override { fs::remove_all(folder); }

    // The recording's left channel, after its header was checked.
    std::vector<int16_t> recorded() {
        // The recording must be destroyed before this opens the file, which is why each test keeps
        // it in an inner block.
        std::ifstream in(file, std::ios::binary);
        const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
        kestrawing::gauge_sound::PcmSound sound;
        EXPECT_EQ(kestrawing::gauge_sound::read_wave(bytes.data(), bytes.size(), sound), "");
        EXPECT_EQ(sound.rate, 44100u);
        EXPECT_EQ(sound.channels, 2);
        std::vector<int16_t> left;
        // The samples are interleaved left, right, so a step of two picks out the left channel.
        for (size_t i = 0; i < sound.samples.size(); i += 2) left.push_back(sound.samples[i]);
        return left;
    }

    // Declared before sounds and file because both are built from it, and members are initialised
    // in declaration order. The test's name keeps the folders of this fixture's tests apart.
    const fs::path folder = kestrawing::tests::scratch_path(
        "sound_recording_test." + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    const fs::path sounds = folder / "sounds";
    const fs::path file = folder / "sound.wav";
};

}  // namespace

TEST_F(SoundRecordingTest, EachCallTakesEffectAtTheSampleOfItsTime) {
    {
        SoundRecording recording(file, sounds, 1.5);
        // Both calls fall in one frame at 0.5 s. SND9.wav doesn't exist and must add nothing,
        // while SND5, a 10 ms tone, can only fill the half second up to its stop by looping.
        recording.on_frame(frame_with({call(0.5, SoundOperation::play, "sound\\Kestra\\SND5.wav", "SND5", 1),
                                       call(0.5, SoundOperation::play, "sound\\Kestra\\SND9.wav", "SND9", 1)}));
        recording.on_frame(frame_with({call(1.0, SoundOperation::stop, "", "SND5")}));
        recording.on_finish(1.5, {call(1.5, SoundOperation::terminate)});
    }
    const std::vector<int16_t> left = recorded();
    // 1.5 s at 44,100 samples a second is 66,150.
    ASSERT_EQ(left.size(), 66150u);
    // The tone starts at 0.5 * 44,100 = 22,050 and is already silent at the stop's own sample, 1.0
    // * 44,100 = 44,100.
    for (size_t i = 0; i < left.size(); ++i) ASSERT_EQ(left[i], i >= 22050 && i < 44100 ? 1000 : 0) << "frame " << i;
}

TEST_F(SoundRecordingTest, EndsAtItsLengthAndLeavesOutLaterCalls) {
    {
        SoundRecording recording(file, sounds, 1.0);
        recording.on_frame(frame_with({call(0.9, SoundOperation::play, "sound\\Kestra\\SND5.wav", "SND5", 1)}));
        // The stop at 2.0 s and the finish at 3.0 s both lie past the 1.0 s length, so neither may
        // lengthen the file or silence its end.
        recording.on_frame(frame_with({call(2.0, SoundOperation::stop, "", "SND5")}));
        recording.on_finish(3.0, {call(3.0, SoundOperation::terminate)});
    }
    const std::vector<int16_t> left = recorded();
    ASSERT_EQ(left.size(), 44100u);
    // The play call at 0.9 s lands on sample 0.9 * 44,100 = 39,690, so the sample before it is
    // still silent.
    EXPECT_EQ(left[39689], 0);
    EXPECT_EQ(left[39690], 1000);
    EXPECT_EQ(left.back(), 1000);
}
