// SPDX-License-Identifier: MIT
#pragma once
// Files a GaugeSound test writes whole and reads back whole: the sounds it plays, the log.
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace kestrawing::tests {

inline void write_file(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

inline std::string read_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace kestrawing::tests
