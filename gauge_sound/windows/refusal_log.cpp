// SPDX-License-Identifier: MIT
#include "refusal_log.h"

#include <windows.h>

#include <algorithm>

namespace kestrawing::gauge_sound {

void RefusalLog::refuse(const std::string& given, const std::string& resolved, const FileIdentity& identity,
                        const std::string& fault) {
    // `size` and `modified` are in the key, so a file changed since its last refusal is told anew.
    const std::string key = resolved + '|' + std::to_string(identity.size) + '|' + std::to_string(identity.modified);
    if (std::find(told_.begin(), told_.end(), key) != told_.end()) return;
    // With 4096 keys held, a further refusal is still told but not remembered, so each repeat of
    // it is told again.
    if (told_.size() < most_files) told_.push_back(key);
    say(given + " (" + resolved + "): " + fault + "; it plays nothing");
}

void RefusalLog::say(const std::string& text) {
    const std::string line = "GaugeSound: " + text + "\r\n";
    OutputDebugStringA(line.c_str());
    if (!log_path_.empty()) append(line);
}

void RefusalLog::append(const std::string& line) {
    HANDLE file = CreateFileA(log_path_.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    // The line is then only in the debug output, which `say` wrote first.
    if (file == INVALID_HANDLE_VALUE) return;
    LARGE_INTEGER size = {};
    GetFileSizeEx(file, &size);
    std::string text = line;
    // A log of 65,500 bytes and a 100-byte line make 65,600, past the 65,536 allowed, so the old
    // lines go.
    if (uint64_t(size.QuadPart) + line.size() > most_bytes) {
        SetFilePointer(file, 0, nullptr, FILE_BEGIN);
        // Cuts at the current position, so the move to the start must come first.
        SetEndOfFile(file);
        text = "GaugeSound: the earlier lines were dropped to keep this log small\r\n" + line;
    } else {
        SetFilePointer(file, 0, nullptr, FILE_END);
    }
    DWORD written = 0;
    WriteFile(file, text.data(), DWORD(text.size()), &written, nullptr);
    CloseHandle(file);
}

}  // namespace kestrawing::gauge_sound
