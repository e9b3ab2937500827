// SPDX-License-Identifier: MIT
// Sound files opened on POSIX systems: the name is walked one component at a time from the
// folder's descriptor, each link read and judged before it is followed, so that no path the
// system resolves on its own (which another process may change between a check and the open)
// decides what is opened.
#include "sound_file_open.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <cstring>
#include <deque>
#include <stdexcept>
#include <vector>

namespace kestrawing::live {

namespace {

// Where a walk stands: in a folder inside the sounds folder (descriptors from the sounds folder
// down, the first not owned), or, while a link's text passes outside it, that many folders
// above it on the folder's own path, where only that path's names lead back in.
class Walk {
public:
    Walk(int folder, std::vector<std::string> folder_path) : folders_{folder}, folder_path_(std::move(folder_path)) {}
    ~Walk() {
        while (folders_.size() > 1) leave();
    }
    Walk(const Walk&) = delete;
    Walk& operator=(const Walk&) = delete;

    int here() const { return folders_.back(); }
    bool outside() const { return above_ > 0; }
    void enter(int folder) { folders_.push_back(folder); }
    void to_top() {
        while (folders_.size() > 1) leave();
        above_ = folder_path_.size();
    }
    // "..": up one folder; past the sounds folder, along its own path.
    void up() {
        if (folders_.size() > 1)
            leave();
        else if (above_ < folder_path_.size())
            ++above_;
    }
    // A name while outside: back down towards the folder if it is the next on its path.
    bool down_outside(const std::string& name) {
        if (name != folder_path_[folder_path_.size() - above_]) return false;
        --above_;
        return true;
    }

private:
    void leave() {
        ::close(folders_.back());
        folders_.pop_back();
    }

    std::vector<int> folders_;
    std::vector<std::string> folder_path_;  // the sounds folder's names from the root
    size_t above_ = 0;
};

// The names of a path, in order, without the empty ones and ".".
std::deque<std::string> names_of(const std::string& path) {
    std::deque<std::string> names;
    for (size_t begin = 0; begin <= path.size();) {
        size_t end = path.find('/', begin);
        if (end == std::string::npos) end = path.size();
        const std::string name = path.substr(begin, end - begin);
        if (!name.empty() && name != ".") names.push_back(name);
        begin = end + 1;
    }
    return names;
}

OpenedSoundFile refused(SoundFileRefusal why, std::string detail = {}) {
    OpenedSoundFile opened;
    opened.refusal = why;
    opened.detail = std::move(detail);
    return opened;
}

// A refusal for what the system said of a name.
OpenedSoundFile refused_by_system(int error) {
    if (error == ENOENT || error == ENOTDIR) return refused(SoundFileRefusal::missing);
    return refused(SoundFileRefusal::failed, std::strerror(error));
}

}  // namespace

SoundFolder::SoundFolder(const std::filesystem::path& folder) {
    const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        throw std::runtime_error("--sounds " + folder.string() + ": cannot open the folder: " + std::strerror(errno));
    handle_ = descriptor;
    std::error_code failed;
    real_path_ = std::filesystem::canonical(folder, failed);
    if (failed) {
        ::close(descriptor);
        throw std::runtime_error("--sounds " + folder.string() + ": cannot resolve the folder: " + failed.message());
    }
}

SoundFolder::~SoundFolder() { ::close(static_cast<int>(handle_)); }

OpenedSoundFile SoundFolder::open(const std::string& name) const {
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos)
        return refused(SoundFileRefusal::missing);
    std::vector<std::string> folder_path;
    for (const auto& part : real_path_.relative_path()) folder_path.push_back(part.string());
    Walk walk(static_cast<int>(handle_), std::move(folder_path));
    std::deque<std::string> left = {name};
    int links = 0;
    while (!left.empty()) {
        const std::string part = std::move(left.front());
        left.pop_front();
        if (part == "..") {
            walk.up();
            continue;
        }
        if (walk.outside()) {
            // Outside, nothing is looked at: only the folder's own path leads back in.
            if (!walk.down_outside(part)) return refused(SoundFileRefusal::outside_folder);
            continue;
        }
        struct stat status {};
        if (::fstatat(walk.here(), part.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) return refused_by_system(errno);
        const bool last = left.empty();
        if (S_ISLNK(status.st_mode)) {
            if (++links > most_sound_links) return refused(SoundFileRefusal::too_many_links);
            std::array<char, PATH_MAX + 1> text{};
            const ssize_t length = ::readlinkat(walk.here(), part.c_str(), text.data(), text.size());
            if (length < 0) {
                if (errno != EINVAL) return refused_by_system(errno);
                left.push_front(part);  // no longer a link: looked at again
                continue;
            }
            if (static_cast<size_t>(length) == text.size()) return refused_by_system(ENAMETOOLONG);
            const std::string target(text.data(), static_cast<size_t>(length));
            if (target.empty()) return refused(SoundFileRefusal::missing);
            if (target.front() == '/') walk.to_top();
            const std::deque<std::string> names = names_of(target);
            left.insert(left.begin(), names.begin(), names.end());
            continue;
        }
        if (!last) {
            if (!S_ISDIR(status.st_mode)) return refused(SoundFileRefusal::missing);
            const int folder = ::openat(walk.here(), part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (folder >= 0) {
                walk.enter(folder);
                continue;
            }
            // Made a link since it was looked at (a link is no folder to O_DIRECTORY, nor followed
            // with O_NOFOLLOW): looked at again, as a link followed.
            if (errno != ELOOP && errno != ENOTDIR) return refused_by_system(errno);
            if (++links > most_sound_links) return refused(SoundFileRefusal::too_many_links);
            left.push_front(part);
            continue;
        }
        if (!S_ISREG(status.st_mode)) return refused(SoundFileRefusal::not_regular);
        // Not blocking, and never a terminal of ours: what is opened is judged again below.
        const int descriptor =
            ::openat(walk.here(), part.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
        if (descriptor < 0) {
            if (errno != ELOOP) return refused_by_system(errno);
            if (++links > most_sound_links) return refused(SoundFileRefusal::too_many_links);
            left.push_front(part);
            continue;
        }
        struct stat opened_status {};
        if (::fstat(descriptor, &opened_status) != 0 || !S_ISREG(opened_status.st_mode)) {
            ::close(descriptor);
            return refused(SoundFileRefusal::not_regular);
        }
        const auto size = static_cast<uint64_t>(opened_status.st_size);
        if (size > largest_sound_file) {
            ::close(descriptor);
            return refused(SoundFileRefusal::too_large);
        }
        OpenedSoundFile opened;
        opened.file.native_handle(descriptor);
        opened.size = size;
        return opened;
    }
    // The name led to a folder above the sounds folder.
    return refused(walk.outside() ? SoundFileRefusal::outside_folder : SoundFileRefusal::not_regular);
}

}  // namespace kestrawing::live
