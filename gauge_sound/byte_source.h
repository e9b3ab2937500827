// SPDX-License-Identifier: MIT
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

namespace kestrawing::gauge_sound {

// A count of frames or bytes known to fit in memory, as a size_t on any platform (a plain cast
// would be a useless one where size_t is 64 bits wide).
template <typename T>
constexpr size_t in_memory(T count) {
    return static_cast<size_t>(count);
}

// Bytes at offsets: a file on disk or one held in memory, read a piece at a time so that a large
// file never has to be held whole.
class ByteSource {
public:
    // What a source that was let go of finds when it is read from again.
    enum class Found {
        same,       // the version it had
        newer,      // another version, settled: the source now reads that one, size and all
        unsettled,  // another version, still being written
        missing,    // the file cannot be opened (for the moment, between a delete and a rename)
    };

    virtual ~ByteSource() = default;
    virtual uint64_t size() const = 0;
    // Copies up to `count` bytes from `offset`; fewer at the end or at a read error.
    virtual size_t read(uint64_t offset, uint8_t* to, size_t count) = 0;
    // Nothing is read for a while: lets go of the file, so that nothing holds it while others
    // save over it.
    virtual void rest() {}
    // Before reading again after a rest.
    virtual Found look_again() { return Found::same; }
};

class MemoryBytes : public ByteSource {
public:
    MemoryBytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    uint64_t size() const override { return size_; }
    size_t read(uint64_t offset, uint8_t* to, size_t count) override;

private:
    const uint8_t* data_;
    size_t size_;
};

// What tells one version of a file from another: an edited file differs in its size or its last
// write, and a file saved by replacing the old one is another file on the volume.
struct FileIdentity {
    uint64_t size = 0;
    int64_t modified = 0;  // last write, in the system's finest unit
    uint64_t volume = 0;
    uint64_t index = 0;  // the file's number on its volume
    bool operator==(const FileIdentity& other) const {
        return size == other.size && modified == other.modified && volume == other.volume && index == other.index;
    }
    bool operator!=(const FileIdentity& other) const { return !(*this == other); }
};

// A file by its path. It is open only while it is read: after a rest it is opened again by its
// path, so whoever saves a new version, by whatever means, finds it closed; what it reads then is
// one version or the other, never a mix (look_again tells which).
class FileBytes : public ByteSource {
public:
    // A new version counts as settled once it has stayed the same for this long: an editor that
    // writes the file in place is done by then.
    static constexpr int settle_ms = 100;

    // Null with `fault` set when the file cannot be opened or examined.
    static std::unique_ptr<FileBytes> open(const std::string& path, std::string& fault);
    ~FileBytes() override;
    FileBytes(const FileBytes&) = delete;
    FileBytes& operator=(const FileBytes&) = delete;
    uint64_t size() const override { return identity_.size; }
    size_t read(uint64_t offset, uint8_t* to, size_t count) override;
    void rest() override;
    Found look_again() override;
    const FileIdentity& identity() const { return identity_; }

private:
    FileBytes(std::string path, std::FILE* file, FileIdentity identity)
        : path_(std::move(path)), file_(file), identity_(identity) {}
    std::string path_;
    std::FILE* file_;  // null while resting
    FileIdentity identity_;
    FileIdentity coming_;        // a newer version seen, not yet settled
    uint32_t coming_since_ = 0;  // when it was first seen, in ms of a clock that may wrap
    bool seen_coming_ = false;
};

}  // namespace kestrawing::gauge_sound
