// SPDX-License-Identifier: MIT
// The GaugeSound library's feed of an output device, against a device played by hand: stereo at
// the output rate, every buffer queued, a stall, a failed queue, the retry each second, the idle
// close.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "core_fixture.h"
#include "mixer.h"
#include "output_device.h"
#include "output_feed.h"

using namespace kestrawing::gauge_sound;
using namespace kestrawing::tests;

namespace {

// A device the test plays by hand: it records how it was opened and what it was given, and
// fails as it is told to.
class HandDevice : public OutputDevice {
public:
    bool open(uint32_t rate_, uint16_t channels_, size_t buffers, size_t frames) override {
        // Counted before the failure check, so refused attempts show up in the tests' retry
        // counts.
        ++opens;
        if (fail_open) return false;
        rate = rate_, channels = channels_;
        samples.assign(buffers, std::vector<int16_t>(frames * channels_));
        queued.assign(buffers, false);
        is_open = true;
        return true;
    }
    void close() override { is_open = false, ++closes; }
    int16_t* free_buffer() override {
        // Offers the lowest free buffer, and null once all are queued.
        for (size_t i = 0; i < queued.size(); ++i)
            if (!queued[i]) return samples[i].data();
        return nullptr;
    }
    // Finds the buffer by its address. Its samples are recorded and it is marked queued even when
    // fail_queue makes the call report failure.
    bool queue(int16_t* buffer) override {
        for (size_t i = 0; i < queued.size(); ++i)
            if (samples[i].data() == buffer)
                queued[i] = true, played.insert(played.end(), buffer, buffer + samples[i].size());
        return !fail_queue;
    }
    void* played_event() override { return nullptr; }
    // Frees the queued buffer with the lowest index, which need not be the oldest; with none
    // queued it does nothing.
    void play_one() {
        for (size_t i = 0; i < queued.size(); ++i)
            if (queued[i]) return void(queued[i] = false);
    }

    bool fail_open = false, fail_queue = false, is_open = false;
    int opens = 0, closes = 0;
    uint32_t rate = 0;
    uint16_t channels = 0;
    std::vector<std::vector<int16_t>> samples;
    std::vector<bool> queued;
    // Grows across reopenings, as open leaves it alone, so its size counts every sample ever
    // queued.
    std::vector<int16_t> played;
};

struct Feed {
    // The feed's unique_ptr owns the device; this plain pointer only lets the test reach it. It
    // must stay declared before feed, whose initialiser reads it.
    HandDevice* device = new HandDevice;
    OutputFeed feed{std::unique_ptr<OutputDevice>(device)};
    Mixer mixer;
};

}  // namespace

TEST(OutputFeed, OpensStereoAtTheOutputRateAndKeepsEveryBufferQueued) {
    Feed f;
    f.feed.pump(f.mixer, 0);
    EXPECT_EQ(f.device->opens, 0) << "nothing plays: no device";
    f.mixer.play(sound_of(std::vector<int16_t>(100000, 77)), "SND1", true);
    f.feed.pump(f.mixer, 10);
    ASSERT_TRUE(f.device->is_open);
    EXPECT_EQ(f.device->rate, output_rate);
    EXPECT_EQ(f.device->channels, 2);
    // The factor 2 is for the two channels: each frame is one left and one right sample.
    EXPECT_EQ(f.device->played.size(), 2 * OutputFeed::buffers * OutputFeed::buffer_frames);
    EXPECT_EQ(std::count(f.device->queued.begin(), f.device->queued.end(), true), int(OutputFeed::buffers));
    // The mono sample 77 arrives unchanged on both sides.
    EXPECT_EQ(f.device->played[0], 77);
    EXPECT_EQ(f.device->played[1], 77);
    f.device->play_one();
    f.feed.pump(f.mixer, 30);
    // One buffer was freed, so exactly one more is filled.
    EXPECT_EQ(f.device->played.size(), 2 * (OutputFeed::buffers + 1) * OutputFeed::buffer_frames);
    f.feed.pump(f.mixer, 40);  // nothing played meanwhile: nothing more given
    EXPECT_EQ(f.device->played.size(), 2 * (OutputFeed::buffers + 1) * OutputFeed::buffer_frames);
}

TEST(OutputFeed, AStalledDeviceIsClosedAndTriedAgainWhileTheMixRunsOnInRealTime) {
    Feed f;
    f.mixer.play(sound_of(std::vector<int16_t>(output_rate * 3, 5)), "", false);  // 3 s
    f.feed.pump(f.mixer, 0);
    ASSERT_TRUE(f.device->is_open);
    // No play_one is called in this test, so the device makes no progress after time 0 and the
    // stall limit is probed from both sides.
    f.feed.pump(f.mixer, OutputFeed::stalled_ms - 1);
    EXPECT_TRUE(f.device->is_open);
    f.feed.pump(f.mixer, OutputFeed::stalled_ms);
    EXPECT_FALSE(f.device->is_open) << "no buffer played for the stall time";
    f.device->fail_open = true;
    f.feed.pump(f.mixer, OutputFeed::stalled_ms + 10);
    EXPECT_EQ(f.device->opens, 1) << "tried again only after a second";
    // Pumps up to 2980 ms after the close. Attempts a second apart fall at about 1000 and 2000 ms,
    // and with the first successful open they make 3.
    for (uint32_t now = OutputFeed::stalled_ms + 20; now < 3000 + OutputFeed::stalled_ms; now += 20)
        f.feed.pump(f.mixer, now);
    EXPECT_EQ(f.device->opens, 3) << "once a second";
    // The 3 s sound began at time 0 and the last pump comes at stalled_ms + 2980, so the mix has
    // to be consumed even while no device is open.
    EXPECT_FALSE(f.mixer.playing()) << "the sound ended in real time without a device";
}

TEST(OutputFeed, AFailedQueueClosesTheDeviceAndSilenceGivesItBack) {
    Feed f;
    f.mixer.play(sound_of(std::vector<int16_t>(10, 5)), "", false);
    // Opening still succeeds here; it is the first queued buffer that fails, which gives the
    // single close.
    f.device->fail_queue = true;
    f.feed.pump(f.mixer, 0);
    EXPECT_FALSE(f.device->is_open);
    EXPECT_EQ(f.device->closes, 1);
    f.device->fail_queue = false;
    // Gives the retry something to play, since a feed with nothing playing opens no device.
    f.mixer.play(sound_of(std::vector<int16_t>(10, 5)), "", false);
    f.feed.pump(f.mixer, OutputFeed::retry_ms);
    ASSERT_TRUE(f.device->is_open);
    // Freeing a buffer before each pump keeps the device progressing, so that the close comes from
    // idleness and not from a stall. The bound is inclusive, so pumping goes on for the full
    // idle_ms after the reopening.
    for (uint32_t now = OutputFeed::retry_ms; now <= OutputFeed::retry_ms + OutputFeed::idle_ms; now += 10) {
        f.device->play_one();
        f.feed.pump(f.mixer, now);
    }
    EXPECT_FALSE(f.device->is_open) << "given back after the idle time";
}
