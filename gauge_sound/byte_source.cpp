// SPDX-License-Identifier: MIT
#include "byte_source.h"

#include <sys/stat.h>

#include <cerrno>
#include <chrono>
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

// The file's size, last write and place on its volume from the open file itself, so all belong to
// what is read.
bool identify(std::FILE* file, FileIdentity& identity) {
#ifdef _WIN32
    const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
    BY_HANDLE_FILE_INFORMATION information;
    if (!GetFileInformationByHandle(handle, &information) || (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return false;
    const FILETIME written = information.ftLastWriteTime;
    identity.size = uint64_t(information.nFileSizeHigh) << 32 | information.nFileSizeLow;
    identity.modified = int64_t(uint64_t(written.dwHighDateTime) << 32 | written.dwLowDateTime);
    identity.volume = information.dwVolumeSerialNumber;
    identity.index = uint64_t(information.nFileIndexHigh) << 32 | information.nFileIndexLow;
#else
    struct stat status;
    if (fstat(fileno(file), &status) != 0 || !S_ISREG(status.st_mode)) return false;
    identity.size = uint64_t(status.st_size);
    identity.modified = status.st_mtim.tv_sec * int64_t{1000000000} + status.st_mtim.tv_nsec;
    identity.volume = status.st_dev;
    identity.index = status.st_ino;
#endif
    return true;
}

// A millisecond clock that may wrap: the system's tick count on Windows, as everywhere in the
// library there.
uint32_t tick_ms() {
#ifdef _WIN32
    return GetTickCount();
#else
    return uint32_t(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
#endif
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
// Opened so that others may still write, rename or delete the file while it is read. Windows
// refuses to replace a file over one that is open at all, whatever it shares, and keeps the name
// of a deleted one taken until its last handle closes: so a stream also closes its file between
// refills (FileBytes::rest), holding it only for the moment of a read.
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

std::unique_ptr<FileBytes> FileBytes::open(const std::string& path, std::string& fault) {
    std::FILE* file = open_shared(path, fault);
    if (!file) return nullptr;
    FileIdentity identity;
    if (!identify(file, identity)) {
        std::fclose(file);
        fault = "is no file that can be read";
        return nullptr;
    }
    return std::unique_ptr<FileBytes>(new FileBytes(path, file, identity));
}

FileBytes::~FileBytes() { rest(); }

size_t FileBytes::read(uint64_t offset, uint8_t* to, size_t count) {
    if (!file_ || !seek(file_, offset)) return 0;
    return std::fread(to, 1, count, file_);
}

void FileBytes::rest() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
}

// A version other than the one read so far is taken only once it has kept its identity for
// settle_ms: what a save leaves half written is never read.
ByteSource::Found FileBytes::look_again() {
    if (file_) return Found::same;
    std::string fault;
    std::FILE* file = open_shared(path_, fault);
    FileIdentity found;
    if (!file || !identify(file, found)) {
        if (file) std::fclose(file);
        return Found::missing;
    }
    if (found == identity_) {
        file_ = file;
        seen_coming_ = false;
        return Found::same;
    }
    const uint32_t now = tick_ms();
    if (!seen_coming_ || found != coming_) {
        seen_coming_ = true;
        coming_ = found;
        coming_since_ = now;
    }
    if (now - coming_since_ < uint32_t(settle_ms)) {
        std::fclose(file);
        return Found::unsettled;
    }
    file_ = file;
    identity_ = found;
    seen_coming_ = false;
    return Found::newer;
}

}  // namespace kestrawing::gauge_sound
