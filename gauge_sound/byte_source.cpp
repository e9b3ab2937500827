// SPDX-License-Identifier: MIT
#include "byte_source.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#ifdef _WIN32
#include <windows.h>
// io.h and fcntl.h need the types windows.h declares.
#include <fcntl.h>
#include <io.h>
#endif

namespace kestrawing::gauge_sound {

// Copies what is there and returns how much that was, with 0 at or past the end. For 10 bytes, an
// offset of 8 and a count of 5 give 2.
size_t MemoryBytes::read(uint64_t offset, uint8_t* to, size_t count) {
    if (offset >= size_) return 0;
    // Cannot wrap below zero, because the test above has ruled out offsets past the end. Comparing
    // count with the remainder also avoids the sum offset + count, which could overflow.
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
    // Joins the two 32-bit halves into one count of 100-nanosecond steps: a high half of 1 and a
    // low half of 5 give 4294967301. The other branch counts nanoseconds, so the values compare
    // only within one platform.
    identity.modified = int64_t(uint64_t(written.dwHighDateTime) << 32 | written.dwLowDateTime);
#else
    struct stat status;
    // Refuses anything but a regular file, such as a directory, which fopen can open for reading
    // on some systems.
    if (fstat(fileno(file), &status) != 0 || !S_ISREG(status.st_mode)) return false;
    identity.size = uint64_t(status.st_size);
    // The int64_t factor makes the product 64 bits wide even where time_t is 32. A time of 2 s and
    // 5 ns becomes 2000000005.
    identity.modified = status.st_mtim.tv_sec * int64_t{1000000000} + status.st_mtim.tv_nsec;
#endif
    return true;
}

// Uses the 64-bit calls because plain fseek takes a long, which has 32 bits on Windows and cannot
// reach past 2 GiB.
bool seek(std::FILE* file, uint64_t offset) {
#ifdef _WIN32
    return _fseeki64(file, int64_t(offset), SEEK_SET) == 0;
#else
    return fseeko(file, off_t(offset), SEEK_SET) == 0;
#endif
}

#ifdef _WIN32
// Opened so that others may still write, rename, replace or delete the file while it streams: a
// developer saving a new version of a sound that plays must not be refused.
std::FILE* open_shared(const std::string& path, std::string& fault) {
    const HANDLE handle =
        CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        // Read at once, before another system call can replace the error code.
        const DWORD error = GetLastError();
        fault = "cannot be opened: ";
        fault += error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? "no such file"
                 : error == ERROR_ACCESS_DENIED                                 ? "access denied"
                 : error == ERROR_SHARING_VIOLATION                             ? "another program holds it"
                                                    : "Windows error " + std::to_string(error);
        return nullptr;
    }
    const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDONLY | _O_BINARY);
    std::FILE* file = descriptor == -1 ? nullptr : _fdopen(descriptor, "rb");
    if (!file) {
        // Ownership moves in steps. Until a descriptor exists the handle must be closed itself;
        // afterwards the descriptor owns it and _close releases both. Closing the handle as well
        // would close it twice.
        if (descriptor == -1)
            CloseHandle(handle);
        else
            _close(descriptor);
        fault = "cannot be opened: no file handle left";
    }
    return file;
}
#else
std::FILE* open_shared(const std::string& path, std::string& fault) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) fault = std::string("cannot be opened: ") + std::strerror(errno);
    return file;
}
#endif

}  // namespace

// Returns null and fills in `fault` on failure. On success the returned object owns the open file
// and closes it in its destructor.
std::unique_ptr<FileBytes> FileBytes::open(const std::string& path, std::string& fault) {
    std::FILE* file = open_shared(path, fault);
    if (!file) return nullptr;
    FileIdentity identity;
    if (!identify(file, identity)) {
        // No FileBytes owns the file yet, so it has to be closed by hand here.
        std::fclose(file);
        fault = "is no file that can be read";
        return nullptr;
    }
    return std::unique_ptr<FileBytes>(new FileBytes(file, identity));
}

FileBytes::~FileBytes() { std::fclose(file_); }

// Seeks before each read, so calls may ask for offsets in any order. They share the file's one
// position, so two threads must not read through the same object at once. A failed seek gives 0,
// just as the end of the file does, and a short count can mean the end or a read error.
size_t FileBytes::read(uint64_t offset, uint8_t* to, size_t count) {
    if (!seek(file_, offset)) return 0;
    return std::fread(to, 1, count, file_);
}

}  // namespace kestrawing::gauge_sound
