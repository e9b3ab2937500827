// SPDX-License-Identifier: MIT
#pragma once
#include <map>
#include <string>
#include <vector>

#include "element_records.h"

namespace kestrawing::host {

// What one evaluation left on an element: the axis values its callbacks returned and, for a
// string element, its text. The flags are read from the record itself.
struct ElementState {
    module::ElementHeader* element = nullptr;
    double x = 0.0;
    double y = 0.0;
    std::string text;
};

class SimulatorTokens;

// Evaluates a gauge's element tree as the panel host does after the gauge's pre-update: every
// element in drawing order (an element before its children), each callback called once (x before
// y). String elements get a text buffer of char_count characters plus the NUL, followed by guard
// bytes that tell whether a callback ever wrote past it.
class ElementEvaluator {
public:
    std::vector<ElementState> evaluate(module::GaugeHeader& gauge, const SimulatorTokens& tokens);
    // The elements in drawing order, without calling anything.
    static std::vector<module::ElementHeader*> drawing_order(module::GaugeHeader& gauge);
    bool text_buffers_intact() const;

private:
    char* text_buffer_for(module::StringElement& element);
    std::map<module::StringElement*, std::vector<char>> text_buffers_;
};

constexpr size_t text_buffer_guard_bytes = 64;
constexpr char text_buffer_guard_fill = static_cast<char>(0xA5);

}  // namespace kestrawing::host
