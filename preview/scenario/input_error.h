// SPDX-License-Identifier: MIT
#pragma once
#include <stdexcept>

namespace kestrawing::scenario {

// Bad input, refused before anything is done with it: a scenario, a command line's output
// folder, a bitmap source, a request to the live preview. The message names the file or the
// request, the place in it and what was expected.
class InputError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace kestrawing::scenario
