// SPDX-License-Identifier: MIT
#include "element_evaluation.h"

#include <algorithm>
#include <cstring>

#include "simulator_tokens.h"

namespace kestrawing::host {

namespace {

// Walks a gauge's element tree and works out each element's text or position for one frame.
// evaluate() takes the elements parent first, brings token-bound variables up to date, then lets a
// callback, where there is one, decide the value. Text buffers belong to the evaluator and are
// kept per element from one evaluation to the next, with guard bytes behind the text that
// text_buffers_intact() inspects.
void collect(module::ElementHeader* element, module::ElementHeader* previous,
             std::vector<module::ElementHeader*>& order) {
    if (!element) return;
    element->previous_element = previous;
    order.push_back(element);
    if (!element->next_elements) return;
    // The child list ends with a null pointer. If A has children B and C, and B has D, the order
    // is A, B, D, C.
    for (module::ElementHeader** child = element->next_elements; *child; ++child) collect(*child, element, order);
}

void refresh_if_bound(module::ModuleVar& var, const SimulatorTokens& tokens) {
    // Token 0 means not bound: the variable keeps the value it has.
    if (var.token != 0) tokens.refresh(var);
}

template <typename Element, typename Callback>
double axis_value(Element& element, Callback callback, const module::ModuleVar& var) {
    return callback ? callback(&element) : var.value;
}

template <typename Element>
void evaluate_axes(Element& element, ElementState& state, const SimulatorTokens& tokens) {
    refresh_if_bound(element.x_var, tokens);
    refresh_if_bound(element.y_var, tokens);
    state.x = axis_value(element, element.x_callback, element.x_var);
    state.y = axis_value(element, element.y_callback, element.y_var);
    // Stored after both callbacks, so while they run these fields still hold the position from
    // before.
    element.previous_x = state.x;
    element.previous_y = state.y;
}

}  // namespace

std::vector<module::ElementHeader*> ElementEvaluator::drawing_order(module::GaugeHeader& gauge) {
    std::vector<module::ElementHeader*> order;
    if (gauge.element_list) collect(gauge.element_list[0], nullptr, order);
    return order;
}

char* ElementEvaluator::text_buffer_for(module::StringElement& element) {
    auto& buffer = text_buffers_[&element];
    // Empty means just created, since a filled buffer has at least one byte. A char_count of 8
    // gives nine zeroed bytes, then the guard.
    if (buffer.empty()) {
        buffer.assign(element.char_count + 1u + text_buffer_guard_bytes, text_buffer_guard_fill);
        std::fill_n(buffer.begin(), element.char_count + 1u, '\0');
    }
    return buffer.data();
}

std::vector<ElementState> ElementEvaluator::evaluate(module::GaugeHeader& gauge, const SimulatorTokens& tokens) {
    std::vector<ElementState> states;
    for (module::ElementHeader* element : drawing_order(gauge)) {
        ElementState state;
        state.element = element;
        switch (element->kind) {
            case module::element_kind::string: {
                auto& string = *reinterpret_cast<module::StringElement*>(element);
                string.text = text_buffer_for(string);
                if (string.string_callback) string.string_callback(&string);
                // The limit keeps the read inside the text area even if the callback left no
                // terminating zero.
                state.text.assign(string.text, strnlen(string.text, string.char_count + 1u));
                break;
            }
            case module::element_kind::slider:
                evaluate_axes(*reinterpret_cast<module::SliderElement*>(element), state, tokens);
                break;
            case module::element_kind::moving_image:
                evaluate_axes(*reinterpret_cast<module::MovingImageElement*>(element), state, tokens);
                break;
            default: break;
        }
        states.push_back(std::move(state));
    }
    return states;
}

bool ElementEvaluator::text_buffers_intact() const {
    for (const auto& [element, buffer] : text_buffers_) {
        const auto guard = buffer.begin() + element->char_count + 1;
        if (std::any_of(guard, buffer.end(), [](char c) { return c != text_buffer_guard_fill; })) return false;
    }
    return true;
}

}  // namespace kestrawing::host
