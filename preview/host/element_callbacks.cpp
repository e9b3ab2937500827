// SPDX-License-Identifier: MIT
#include "host/element_callbacks.h"

#include "host/element_evaluation.h"

namespace kestrawing::host {

namespace {

template <typename Element>
void add_axes(ElementHeader* header, std::vector<ElementCallback>& list) {
    auto& element = *reinterpret_cast<Element*>(header);
    if (element.x_callback) list.push_back({header, ElementCallback::Slot::x});
    if (element.y_callback) list.push_back({header, ElementCallback::Slot::y});
}

template <typename Element>
double call_axis(ElementHeader* header, ElementCallback::Slot slot) {
    auto& element = *reinterpret_cast<Element*>(header);
    return slot == ElementCallback::Slot::x ? element.x_callback(&element) : element.y_callback(&element);
}

}  // namespace

double ElementCallback::call() const {
    switch (element->kind) {
        case element_kind::string: {
            auto& string = *reinterpret_cast<StringElement*>(element);
            return string.string_callback(&string);
        }
        case element_kind::slider: return call_axis<SliderElement>(element, slot);
        case element_kind::moving_image: return call_axis<MovingImageElement>(element, slot);
        default: return 0.0;
    }
}

std::vector<ElementCallback> element_callbacks(GaugeHeader& gauge) {
    std::vector<ElementCallback> list;
    for (ElementHeader* element : ElementEvaluator::drawing_order(gauge)) {
        switch (element->kind) {
            case element_kind::string:
                if (reinterpret_cast<StringElement*>(element)->string_callback)
                    list.push_back({element, ElementCallback::Slot::text});
                break;
            case element_kind::slider: add_axes<SliderElement>(element, list); break;
            case element_kind::moving_image: add_axes<MovingImageElement>(element, list); break;
            default: break;
        }
    }
    return list;
}

size_t element_record_size(const ElementHeader& element) {
    switch (element.kind) {
        case element_kind::static_image: return sizeof(StaticImageElement);
        case element_kind::string: return sizeof(StringElement);
        case element_kind::slider: return sizeof(SliderElement);
        case element_kind::moving_image: return sizeof(MovingImageElement);
        default: return sizeof(ElementHeader);
    }
}

}  // namespace kestrawing::host
