// SPDX-License-Identifier: MIT
#include "program_text.h"

#include <windows.h>

#include <shellapi.h>

#include <stdexcept>

namespace kestrawing::live {

namespace {

// Reads the process's command line in UTF-16, splits it by the system's rules and converts each
// argument to UTF-8, throwing if the line cannot be split or an argument's size cannot be had.
std::string utf8_of(const wchar_t* text) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 0) throw std::runtime_error("cannot read the command line");
    // With a length of -1 the size includes the terminating zero, so even an empty argument has
    // size 1.
    std::string converted(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, converted.data(), size, nullptr, nullptr);
    converted.pop_back();  // the terminator
    return converted;
}

}  // namespace

std::vector<std::string> program_arguments(int, char**) {
    SetConsoleOutputCP(CP_UTF8);
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!wide) throw std::runtime_error("cannot read the command line");
    std::vector<std::string> arguments;
    // utf8_of and push_back can throw, and the array from CommandLineToArgvW must be released with
    // LocalFree on that path too.
    try {
        for (int i = 0; i < count; ++i) arguments.push_back(utf8_of(wide[i]));
    } catch (...) {
        LocalFree(wide);
        throw;
    }
    LocalFree(wide);
    return arguments;
}

}  // namespace kestrawing::live
