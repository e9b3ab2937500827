// SPDX-License-Identifier: MIT
#pragma once
#include <vector>

#include "element_records.h"

namespace kestrawing::host {

// Each callback of a gauge's elements on its own, so a caller can time, count or reorder them
// without the evaluator's bookkeeping. A string callback writes into the text buffer the host
// attached: evaluate the gauge's elements once before calling one directly.
struct ElementCallback {
    enum class Slot { text, x, y };
    module::ElementHeader* element = nullptr;
    Slot slot = Slot::text;

    double call() const;
};

// In drawing order, x before y; elements without a callback in a slot leave it out.
std::vector<ElementCallback> element_callbacks(module::GaugeHeader& gauge);

// The record's size by its kind: the bytes a callback given this element may touch.
size_t element_record_size(const module::ElementHeader& element);

}  // namespace kestrawing::host
