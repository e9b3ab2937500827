// SPDX-License-Identifier: MIT
#include "gauge_sound/byte_source.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#ifdef _WIN32
#include <windows.h>
// io.h needs the types windows.h declares.
#include <io.h>
#endif

namespace kestrawing::gauge_sound {

size_t MemoryBytes::read(uint64_t offset, uint8_t* to, size_t count) {
    if (offset >= size_) return 0;
    const size_t available = size_ - in_memory(offset);
    const size_t taken = count < available ? count : available;
    std::memcpy(to, data_ + offset, taken);
    return taken;
}

namespace {

// The file's size and last write from the open file itself, so both belong to what is read.
bool identify(std::FILE* file, FileIdentity& identity) {
#ifdef _WIN32
    const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
    LARGE_INTEGER size;
    FILETIME written;
    if (!GetFileSizeEx(handle, &size) || !GetFileTime(handle, nullptr, nullptr, &written)) return false;
    identity.size = uint64_t(size.QuadPart);
    identity.modified = int64_t(uint64_t(written.dwHighDateTime) << 32 | written.dwLowDateTime);
#else
    struct stat status;
    if (fstat(fileno(file), &status) != 0 || !S_ISREG(status.st_mode)) return false;
    identity.size = uint64_t(status.st_size);
    identity.modified = status.st_mtim.tv_sec * int64_t{1000000000} + status.st_mtim.tv_nsec;
#endif
    return true;
}

bool seek(std::FILE* file, uint64_t offset) {
#ifdef _WIN32
    return _fseeki64(file, int64_t(offset), SEEK_SET) == 0;
#else
    return fseeko(file, off_t(offset), SEEK_SET) == 0;
#endif
}

}  // namespace

std::unique_ptr<FileBytes> FileBytes::open(const std::string& path, std::string& fault) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        fault = std::string("cannot be opened: ") + std::strerror(errno);
        return nullptr;
    }
    FileIdentity identity;
    if (!identify(file, identity)) {
        std::fclose(file);
        fault = "is no file that can be read";
        return nullptr;
    }
    return std::unique_ptr<FileBytes>(new FileBytes(file, identity));
}

FileBytes::~FileBytes() { std::fclose(file_); }

size_t FileBytes::read(uint64_t offset, uint8_t* to, size_t count) {
    if (!seek(file_, offset)) return 0;
    return std::fread(to, 1, count, file_);
}

}  // namespace kestrawing::gauge_sound
