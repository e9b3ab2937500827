// SPDX-License-Identifier: MIT
// Sound files opened on Windows: the system resolves the name, links and junctions included, as
// it opens it; then the opened handle's own final path is judged against the folder's, so that
// what is sent is what lies inside the folder, however the path changed between a look and the
// open.
#include "sound_file_open.h"

#include <windows.h>

#include <stdexcept>

namespace kestrawing::live {

namespace {

OpenedSoundFile refused(SoundFileRefusal why, std::string detail = {}) {
    OpenedSoundFile opened;
    opened.refusal = why;
    opened.detail = std::move(detail);
    return opened;
}

std::string system_message(DWORD code) {
    wchar_t text[512] = {};
    const DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
                                        text, sizeof text / sizeof text[0], nullptr);
    std::wstring message(text, length);
    while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' || message.back() == L' '))
        message.pop_back();
    const std::string shown = std::filesystem::path(message).u8string();
    return (shown.empty() ? "Windows error" : shown) + " (" + std::to_string(code) + ")";
}

// Where an open handle's file lies now, with every link and junction followed, in the \\?\ form.
std::optional<std::wstring> final_path(HANDLE handle) {
    std::wstring path(MAX_PATH, L'\0');
    DWORD length = GetFinalPathNameByHandleW(handle, path.data(), static_cast<DWORD>(path.size()),
                                             FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (length >= path.size()) {
        path.resize(length + 1);
        length = GetFinalPathNameByHandleW(handle, path.data(), static_cast<DWORD>(path.size()),
                                           FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    }
    if (length == 0 || length >= path.size()) return std::nullopt;
    path.resize(length);
    return path;
}

// Windows' names compare without regard to case.
bool same_names(const std::wstring& a, const std::wstring& b) {
    return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()), TRUE) ==
           CSTR_EQUAL;
}

// Whether `file` lies inside `folder` (both final paths), at any depth.
bool lies_inside(const std::wstring& file, const std::wstring& folder) {
    std::wstring prefix = folder;
    if (prefix.empty() || prefix.back() != L'\\') prefix += L'\\';
    return file.size() > prefix.size() && same_names(file.substr(0, prefix.size()), prefix);
}

}  // namespace

SoundFolder::SoundFolder(const std::filesystem::path& folder) {
    // Others may still rename and change the folder: what a file's place is, is judged at each open.
    const HANDLE handle =
        CreateFileW(folder.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        throw std::runtime_error("--sounds " + folder.u8string() +
                                 ": cannot open the folder: " + system_message(GetLastError()));
    const std::optional<std::wstring> real = final_path(handle);
    if (!real) {
        const DWORD code = GetLastError();
        CloseHandle(handle);
        throw std::runtime_error("--sounds " + folder.u8string() +
                                 ": cannot resolve the folder: " + system_message(code));
    }
    real_path_ = *real;
    handle_ = reinterpret_cast<std::intptr_t>(handle);
}

SoundFolder::~SoundFolder() { CloseHandle(reinterpret_cast<HANDLE>(handle_)); }

OpenedSoundFile SoundFolder::open(const std::string& name) const {
    // One plain file name: no folder, no drive, no stream of a file ("SND5.wav:more").
    if (name.empty() || name == "." || name == ".." || name.find_first_of("/\\:") != std::string::npos)
        return refused(SoundFileRefusal::missing);
    const std::filesystem::path path = real_path_ / std::filesystem::u8path(name);
    // Never blocking: a regular file opens at once, and nothing of this name is asked to wait.
    const HANDLE handle =
        CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                    OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD code = GetLastError();
        switch (code) {
            case ERROR_FILE_NOT_FOUND:
            case ERROR_PATH_NOT_FOUND:
            case ERROR_INVALID_NAME: return refused(SoundFileRefusal::missing);
            case ERROR_CANT_RESOLVE_FILENAME: return refused(SoundFileRefusal::too_many_links);
            case ERROR_ACCESS_DENIED: {
                // A folder opens only for its attributes.
                const DWORD attributes = GetFileAttributesW(path.c_str());
                if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
                    return refused(SoundFileRefusal::not_regular);
                return refused(SoundFileRefusal::failed, system_message(code));
            }
            default: return refused(SoundFileRefusal::failed, system_message(code));
        }
    }
    const auto refuse = [handle](SoundFileRefusal why) {
        CloseHandle(handle);
        return refused(why);
    };
    const std::optional<std::wstring> opened_path = final_path(handle);
    if (!opened_path || !lies_inside(*opened_path, real_path_.native()))
        return refuse(SoundFileRefusal::outside_folder);
    BY_HANDLE_FILE_INFORMATION information{};
    if (GetFileType(handle) != FILE_TYPE_DISK || !GetFileInformationByHandle(handle, &information) ||
        (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return refuse(SoundFileRefusal::not_regular);
    const uint64_t size = (static_cast<uint64_t>(information.nFileSizeHigh) << 32) | information.nFileSizeLow;
    if (size > largest_sound_file) return refuse(SoundFileRefusal::too_large);
    OpenedSoundFile opened;
    opened.file.native_handle(handle);
    opened.size = size;
    return opened;
}

}  // namespace kestrawing::live
