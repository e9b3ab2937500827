// SPDX-License-Identifier: MIT
#include "program_text.h"

namespace kestrawing::live {

std::vector<std::string> program_arguments(int argc, char** argv) { return {argv, argv + argc}; }

}  // namespace kestrawing::live
