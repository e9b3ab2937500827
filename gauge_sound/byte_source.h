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
    virtual ~ByteSource() = default;
    virtual uint64_t size() const = 0;
    // Copies up to `count` bytes from `offset`; fewer at the end or at a read error.
    virtual size_t read(uint64_t offset, uint8_t* to, size_t count) = 0;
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

// What tells one version of a file from another: an edited file differs in one or the other.
struct FileIdentity {
    uint64_t size = 0;
    int64_t modified = 0;  // last write, in the system's finest unit
    bool operator==(const FileIdentity& other) const { return size == other.size && modified == other.modified; }
};

class FileBytes : public ByteSource {
public:
    // Null with `fault` set when the file cannot be opened or examined.
    static std::unique_ptr<FileBytes> open(const std::string& path, std::string& fault);
    ~FileBytes() override;
    FileBytes(const FileBytes&) = delete;
    FileBytes& operator=(const FileBytes&) = delete;
    uint64_t size() const override { return identity_.size; }
    size_t read(uint64_t offset, uint8_t* to, size_t count) override;
    const FileIdentity& identity() const { return identity_; }

private:
    FileBytes(std::FILE* file, FileIdentity identity) : file_(file), identity_(identity) {}
    std::FILE* file_;
    FileIdentity identity_;
};

}  // namespace kestrawing::gauge_sound
