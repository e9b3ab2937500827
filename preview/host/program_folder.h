// SPDX-License-Identifier: MIT
#pragma once
#include <filesystem>
#include <string>

namespace kestrawing::host {

// The running program's own folder, in the system's own form (wide on Windows, so that a folder
// named in any language is found).
std::filesystem::path program_folder();

// A file the build placed relative to the running program (a path from the program's folder),
// as an absolute path: a build moved with its checkout still finds its module, stand-ins and
// source files.
std::string beside_program(const std::string& relative);

}  // namespace kestrawing::host
