// SPDX-License-Identifier: MIT
#include "element_callbacks.h"

#include "element_evaluation.h"

namespace kestrawing::host {

namespace {

// Finds the callbacks set in a gauge's elements and calls a chosen one by itself.
// element_callbacks() walks the drawing order and picks the record type from each element's kind;
// call() makes the same choice again to get from the header back to the full record. The entries
// point to the gauge's own records, so these must outlive the list.
template <typename Element>
void add_axes(module::ElementHeader* header, std::vector<ElementCallback>& list) {
    auto& element = *reinterpret_cast<Element*>(header);
    if (element.x_callback) list.push_back({header, ElementCallback::Slot::x});
    if (element.y_callback) list.push_back({header, ElementCallback::Slot::y});
}

template <typename Element>
double call_axis(module::ElementHeader* header, ElementCallback::Slot slot) {
    auto& element = *reinterpret_cast<Element*>(header);
    return slot == ElementCallback::Slot::x ? element.x_callback(&element) : element.y_callback(&element);
}

}  // namespace

// The callback pointer is not tested here: an entry must name a slot that is set, as those from
// element_callbacks() do. Kinds without callbacks give 0.0.
double ElementCallback::call() const {
    switch (element->kind) {
        case module::element_kind::string: {
            auto& string = *reinterpret_cast<module::StringElement*>(element);
            return string.string_callback(&string);
        }
        case module::element_kind::slider: return call_axis<module::SliderElement>(element, slot);
        case module::element_kind::moving_image: return call_axis<module::MovingImageElement>(element, slot);
        default: return 0.0;
    }
}

std::vector<ElementCallback> element_callbacks(module::GaugeHeader& gauge) {
    std::vector<ElementCallback> list;
    // drawing_order() also rewrites each visited element's previous_element link, so listing is
    // not read-only.
    for (module::ElementHeader* element : ElementEvaluator::drawing_order(gauge)) {
        switch (element->kind) {
            case module::element_kind::string:
                if (reinterpret_cast<module::StringElement*>(element)->string_callback)
                    list.push_back({element, ElementCallback::Slot::text});
                break;
            case module::element_kind::slider: add_axes<module::SliderElement>(element, list); break;
            case module::element_kind::moving_image: add_axes<module::MovingImageElement>(element, list); break;
            default: break;
        }
    }
    return list;
}

size_t element_record_size(const module::ElementHeader& element) {
    switch (element.kind) {
        case module::element_kind::static_image: return sizeof(module::StaticImageElement);
        case module::element_kind::string: return sizeof(module::StringElement);
        case module::element_kind::slider: return sizeof(module::SliderElement);
        case module::element_kind::moving_image: return sizeof(module::MovingImageElement);
        // For any other kind only the common header can be counted on.
        default: return sizeof(module::ElementHeader);
    }
}

}  // namespace kestrawing::host
