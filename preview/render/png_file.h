// SPDX-License-Identifier: MIT
#pragma once
#include <string>

#include "picture.h"

namespace kestrawing::render {

void write_png(const std::string& path, const Picture& picture);  // throws std::runtime_error
// Creates the file and never replaces one, even one that appeared since the caller checked the
// name; throws std::runtime_error naming the file.
void write_new_png(const std::string& path, const Picture& picture);
// The file's bytes, compressed for speed rather than size; throws std::runtime_error.
std::string encode_png(const Picture& picture);
Picture read_png(const std::string& path);  // throws std::runtime_error

}  // namespace kestrawing::render
