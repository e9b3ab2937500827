// SPDX-License-Identifier: MIT
#pragma once
#include <ostream>

#include "scenario_driver.h"

namespace kestrawing::output {

// "static_image", "string", "moving_image", ...
const char* element_kind_name(int32_t kind);

// The element-state trace: for every captured frame, each gauge's elements in drawing order with
// their flags, values and texts, then the watched named variables. One line per element.
class ElementTrace {
public:
    ElementTrace(std::ostream& out, const scenario::Scenario& scenario);
    void add(const driver::Frame& frame);  // frames without a capture are left out

private:
    std::ostream& out_;
};

}  // namespace kestrawing::output
