// SPDX-License-Identifier: MIT
#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include <boost/beast/core/file.hpp>

namespace kestrawing::live {

// The sound files served are small wave files; a larger one is not opened for sending.
constexpr uint64_t largest_sound_file = 64 * 1024 * 1024;
// Links followed at most in opening one file, so that a loop of links ends.
constexpr int most_sound_links = 40;

// Why a sound file was not opened.
enum class SoundFileRefusal {
    missing,         // nothing of that name, or a link that leads nowhere
    outside_folder,  // it, or a link on the way to it, leads out of the folder
    not_regular,     // a folder, FIFO, device or socket
    too_large,       // more than largest_sound_file bytes
    too_many_links,  // more than most_sound_links links on the way
    failed,          // the system refused; `detail` says how
};

// A sound file open for reading, or why there is none.
struct OpenedSoundFile {
    boost::beast::file file;  // open when `refusal` is empty
    uint64_t size = 0;
    std::optional<SoundFileRefusal> refusal;
    std::string detail;  // the system's message, for `failed`
};

// The sounds folder, held open from the start: every file is opened from this handle, so that
// what is opened is what was judged to lie inside it, however its path changes meanwhile. The
// rule, on every system: a file is served when it is a regular file of at most
// largest_sound_file bytes and it, and every link on the way to it, stays inside the folder. A
// link is followed only once where it leads is known to lie inside (or, where the system cannot
// tell that before, the opened file's own place is checked afterwards). A hard link cannot be
// told from the file itself: it is the file, and is served as one.
//
// One implementation per system: sound_file_open_posix.cpp walks the name one component at a
// time from the folder's descriptor; a Windows one opens the file and checks the final path of
// the opened handle against the folder's.
class SoundFolder {
public:
    // Opens the folder (a link to it is followed). Throws std::runtime_error naming it.
    explicit SoundFolder(const std::filesystem::path& folder);
    ~SoundFolder();
    SoundFolder(const SoundFolder&) = delete;
    SoundFolder& operator=(const SoundFolder&) = delete;

    // Opens `name`, one file name without separators, inside the folder, without blocking on it
    // (a FIFO of that name holds up nothing).
    OpenedSoundFile open(const std::string& name) const;

private:
    std::filesystem::path real_path_;  // the folder with every link followed, at start
    std::intptr_t handle_;             // the system's handle on the folder
};

}  // namespace kestrawing::live
