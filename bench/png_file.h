// SPDX-License-Identifier: MIT
#pragma once
#include <string>

#include "bench/picture.h"

void write_png(const std::string& path, const Picture& picture);  // throws std::runtime_error
Picture read_png(const std::string& path);                        // throws std::runtime_error
