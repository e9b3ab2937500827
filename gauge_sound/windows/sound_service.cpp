// SPDX-License-Identifier: MIT
#include "sound_service.h"

#include <atomic>
#include <new>
#include <vector>

#include "mix_ring.h"
#include "output_feed.h"
#include "refusal_log.h"
#include "sound_cache.h"
#include "winmm_device.h"

namespace kestrawing::gauge_sound {
namespace {

constexpr DWORD poll_ms = 5;  // how soon a call is taken: callers never signal the thread

bool names_a_drive(const char* path) {
    return ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')) && path[1] == ':';
}

bool is_absolute(const char* path) { return names_a_drive(path) || path[0] == '\\' || path[0] == '/'; }

// `C:sound\x.wav` means the current folder of drive C:, which any program in the process may
// have changed: such a path is refused rather than played from a folder no one chose.
bool is_drive_relative(const char* path) { return names_a_drive(path) && path[2] != '\\' && path[2] != '/'; }

// A burst of plays that found every voice busy, told once: the mixing thread names the first play
// it drops, the reader tells it, and the next play that finds a voice ends the burst.
struct BusyVoices {
    enum State { quiet, to_tell, told };
    std::atomic<int> state{quiet};
    char given[MAX_PATH] = {};  // written by the mixing thread while quiet
    char alias[64] = {};
};

// What the reader thread shares with the mixing thread.
struct Mixing {
    SoundService::MakeDevice make_device;
    MixRing ring;
    std::atomic<bool> stop{false};
    std::atomic<bool> playing{false};
    std::atomic<bool> ended{false};  // the mixing thread has given up (memory ran out)
    BusyVoices busy;
};

void copy_cut(char* to, size_t capacity, const std::string& text) {
    const size_t length = text.size() < capacity ? text.size() : capacity - 1;
    text.copy(to, length);
    to[length] = '\0';
}

void play_in_a_voice(Mixer& mixer, MixCommand& command, BusyVoices& busy) {
    if (mixer.play(std::move(command.sound), command.alias, command.loop)) {
        int told = BusyVoices::told;
        busy.state.compare_exchange_strong(told, BusyVoices::quiet, std::memory_order_acq_rel);
    } else if (busy.state.load(std::memory_order_acquire) == BusyVoices::quiet) {
        copy_cut(busy.given, sizeof busy.given, command.given);
        copy_cut(busy.alias, sizeof busy.alias, command.alias);
        busy.state.store(BusyVoices::to_tell, std::memory_order_release);
    }
}

void apply(Mixer& mixer, MixCommand& command, BusyVoices& busy) {
    switch (command.kind) {
        case MixCommand::play: play_in_a_voice(mixer, command, busy); break;
        case MixCommand::stop: mixer.stop(command.alias); break;
        case MixCommand::stop_all: mixer.stop_all(); break;
    }
}

// The mixing thread: commands in, the mix out, nothing else.
DWORD WINAPI mix_and_feed(void* context) {
    Mixing& mixing = *static_cast<Mixing*>(context);
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_HIGHEST);
    try {
        const auto mixer = std::make_unique<Mixer>();
        OutputFeed feed(mixing.make_device());
        MixCommand command;
        while (!mixing.stop.load(std::memory_order_acquire)) {
            while (mixing.ring.pop(command)) apply(*mixer, command, mixing.busy);
            feed.pump(*mixer, GetTickCount());
            mixing.playing.store(mixer->playing(), std::memory_order_release);
            if (void* played = feed.played_event())
                WaitForSingleObject(played, poll_ms);
            else
                Sleep(poll_ms);
        }
    } catch (const std::bad_alloc&) {
        mixing.playing.store(false, std::memory_order_release);
    }
    mixing.ended.store(true, std::memory_order_release);
    return 0;
}

class Reader {
public:
    // Files that stream at once: a voice's each and as many more on their way in or out.
    static constexpr size_t most_streams = max_voices + 16;

    Reader(const SoundService::Setup& setup, CommandQueue& queue)
        : setup_(setup), queue_(queue), cache_(setup.cache_bytes, setup.stream_above), log_(setup.log_path) {
        mixing_.make_device = setup.make_device;
        streams_.reserve(most_streams);  // keeping a stream then never needs memory
    }
    // Whatever ended the reader, the mixing thread is done with what it shares before it goes.
    ~Reader() {
        if (!mixer_) return;
        mixing_.stop.store(true, std::memory_order_release);
        WaitForSingleObject(mixer_, INFINITE);
        CloseHandle(mixer_);
    }
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    void run() {
        mixer_ = CreateThread(nullptr, 0, mix_and_feed, &mixing_, 0, nullptr);
        if (!mixer_) return;
        DWORD last_command = GetTickCount();
        for (;;) {
            const DWORD now = GetTickCount();
            if (queue_.take_overflow_terminate()) take(SoundCommand{SoundCommand::terminate, {}, {}, false});
            fill_streams();
            SoundCommand command;
            while (queue_.pop(command)) {
                take(command);
                last_command = now;
                // A play may have cost a file's decoding or a filter's making: what streams is
                // refilled before the next command, so no burst of them drains a ring.
                fill_streams();
            }
            tell_busy_voices();
            if (mixing_.ended.load(std::memory_order_acquire) ||
                (terminated_ && !mixing_.playing.load(std::memory_order_acquire) &&
                 now - last_command >= setup_.end_after_terminate_ms))
                break;
            Sleep(poll_ms);
        }
    }

private:
    void send(MixCommand& command) {
        while (!mixing_.ring.push(command) && !mixing_.ended.load(std::memory_order_acquire)) {
            fill_streams();
            Sleep(1);
        }
    }

    // Memory may run out anywhere in a command: that one is dropped, and the rest go on.
    void take(const SoundCommand& command) {
        try {
            terminated_ = command.kind == SoundCommand::terminate;
            MixCommand mix;
            mix.alias = command.alias;
            switch (command.kind) {
                case SoundCommand::play:
                    if (!prepare(command, mix)) return;
                    break;
                case SoundCommand::stop: mix.kind = MixCommand::stop; break;
                case SoundCommand::terminate: mix.kind = MixCommand::stop_all; break;
            }
            send(mix);
        } catch (const std::bad_alloc&) {
        }
    }

    // A play's sound, opened or streamed, with its rate's filter; false, the reason told, when
    // it cannot play.
    bool prepare(const SoundCommand& command, MixCommand& mix) {
        std::string path;
        OpenedSound opened;
        std::shared_ptr<const RateFilter> filter;
        try {
            if (is_drive_relative(command.path)) {
                const std::string drive(command.path, 2);
                path = command.path;
                opened.fault = "is relative to the current folder of drive " + drive +
                               ", which may be anywhere; expected " + drive +
                               "\\... or a path from the simulator's folder";
            } else {
                path = is_absolute(command.path) ? command.path : setup_.folder + command.path;
                mix.given = command.path;
                mix.loop = plays_looped(mix.alias, command.loop);
                opened = cache_.open(path, mix.loop);
            }
            if (opened.fault.empty()) {
                filter = filters_.filter_for(opened.whole ? opened.whole->rate : opened.stream->rate());
                if (!filter)
                    opened.fault = "does not fit in the memory left: the rate filters of the sounds playing fill the " +
                                   std::to_string(FilterBank::default_bound >> 20) + " MiB kept for them";
            }
            if (opened.fault.empty() && opened.stream && streams_.size() == most_streams)
                opened.fault =
                    "does not fit in the memory left: " + std::to_string(most_streams) + " files stream already";
        } catch (const std::bad_alloc&) {
            opened.fault = "does not fit in the memory left";
        }
        if (!opened.fault.empty()) {
            try {
                log_.refuse(command.path, path, opened.identity, opened.fault);
            } catch (const std::bad_alloc&) {
                // Not even the line fits: the sound is refused unsaid.
            }
            return false;
        }
        if (opened.stream) {
            opened.stream->fill();
            streams_.push_back(opened.stream);
        }
        mix.sound = {std::move(opened.whole), std::move(opened.stream), std::move(filter)};
        return true;
    }

    void tell_busy_voices() {
        BusyVoices& busy = mixing_.busy;
        if (busy.state.load(std::memory_order_acquire) != BusyVoices::to_tell) return;
        const std::string alias = *busy.alias ? std::string("the alias ") + busy.alias : "the empty alias";
        log_.say(std::string(busy.given) + " under " + alias + ": all " + std::to_string(max_voices) +
                 " voices are busy; it plays nothing, nor does any play after it until a voice is free");
        busy.state.store(BusyVoices::told, std::memory_order_release);
    }

    // Decodes ahead in every stream that plays; the streams the mixer let go of end here, so
    // their memory is given back on this thread.
    void fill_streams() {
        for (size_t i = 0; i < streams_.size();) {
            if (streams_[i].use_count() == 1) {
                streams_.erase(streams_.begin() + std::ptrdiff_t(i));
                continue;
            }
            streams_[i++]->fill();
        }
    }

    const SoundService::Setup& setup_;
    CommandQueue& queue_;
    SoundCache cache_;
    FilterBank filters_;
    RefusalLog log_;
    std::vector<std::shared_ptr<SoundStream>> streams_;
    Mixing mixing_;
    HANDLE mixer_ = nullptr;
    bool terminated_ = false;
};

}  // namespace

void SoundService::open(Setup setup) {
    setup_ = std::move(setup);
    queue_.open(&SoundService::start, this);
}

bool SoundService::start(void* self) {
    SoundService& service = *static_cast<SoundService*>(self);
    // The thread holds a reference of its own to the library, so the library stays loaded until
    // the thread has ended by itself: unloading never has to wait for it.
    HMODULE held = nullptr;
    if (service.setup_.library && !GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                                                      reinterpret_cast<LPCSTR>(service.setup_.library), &held))
        return false;
    HANDLE thread = CreateThread(nullptr, 0, &SoundService::run, self, 0, nullptr);
    if (!thread) {
        if (held) FreeLibrary(held);
        return false;
    }
    CloseHandle(thread);
    return true;
}

DWORD WINAPI SoundService::run(void* self) {
    SoundService& service = *static_cast<SoundService*>(self);
    load_audio_drivers();
    // Commands that came while the reader was ending get a reader of their own; memory may run
    // out, and what waits is then dropped.
    do {
        try {
            const auto reader = std::make_unique<Reader>(service.setup_, service.queue_);
            reader->run();
        } catch (const std::bad_alloc&) {
            SoundCommand dropped;
            while (service.queue_.pop(dropped)) continue;
        }
    } while (!service.queue_.finish_thread());
    if (service.setup_.library) FreeLibraryAndExitThread(service.setup_.library, 0);
    return 0;
}

namespace {
// Made as the library loads, before its entry point runs: no guard of a first use to take.
SoundService the_library_service;
}  // namespace

SoundService& library_service() { return the_library_service; }

}  // namespace kestrawing::gauge_sound
