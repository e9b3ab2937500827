// SPDX-License-Identifier: MIT
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "engine_monitor_fixture.h"
#include "packed_field.h"

using namespace kestrawing::host;

namespace {

using ElementTree = EngineMonitorTest;

// Each element's interface, in chain order: the kind, which tells the host the record's form, and
// the bitmap it names. Where the bars, marks and annunciator stand and how far they travel is the
// faces' geometry, which monitor_faces_test checks on the drawn faces.
struct ExpectedElement {
    int32_t kind;
    // -1 stands for an element that names no bitmap, as the two readouts do.
    int32_t bitmap;
};

// Builds the list by position, so the order of the inserts is part of the expectation: entry i is
// compared with element i of the chain. The groups add up to 3 + 7 + 7 + 6 + 1 = 24 and line up
// with the chain constants: marks at 3 to 9, bars at 10 to 16, cylinder-head marks at 17 to 22,
// annunciator at 23. Kinds and bitmaps are plain numbers here, so a wrong constant in the module's
// own header cannot hide itself.
std::vector<ExpectedElement> expected_chain() {
    std::vector<ExpectedElement> chain = {{0, 0x1000}, {2, -1}, {2, -1}};
    chain.insert(chain.end(), 7, {3, 0x1100});  // the selection marks
    chain.insert(chain.end(), 7, {5, 0x1200});  // the six bars and the pressure bar
    chain.insert(chain.end(), 6, {5, 0x1500});  // the cylinder-head marks
    chain.push_back({3, 0x1400});
    return chain;
}

// A variable slot counts as unbound when its token, host pointer and value type are all zero. The
// elements are fed through their callbacks instead, which the callers check separately.
void expect_unbound(const kestrawing::module::ModuleVar& var) {
    EXPECT_EQ(var.token, 0);
    EXPECT_EQ(value_of(var.host_pointer), nullptr);
    EXPECT_EQ(var.host_value_type, 0);
}

// A readout's place and box stay here: the faces show where its text is drawn, not where its box
// begins and ends.
void expect_readout_fields(const kestrawing::module::StringElement& element, kestrawing::module::PixelPoint position,
                           kestrawing::module::PixelPoint box, const MonitorEngine& engine) {
    EXPECT_EQ(element.common.position.x, position.x);
    EXPECT_EQ(element.common.position.y, position.y);
    EXPECT_EQ(element.box_size.x, box.x);
    EXPECT_EQ(element.box_size.y, box.y);
    for (const kestrawing::module::ModuleVar& var : element.source_vars) expect_unbound(var);
    // The entry count is the array's size in bytes over the size of a pointer, so the loop covers
    // the whole array whatever length the record declares.
    for (size_t i = 0; i < sizeof element.source_var_callbacks / sizeof(void*); ++i)
        EXPECT_EQ(value_of(element.source_var_callbacks[i]), nullptr);
    EXPECT_EQ(value_of(element.source_function), nullptr);
    EXPECT_EQ(element.text_colour, 0x0080FFFFu);
    EXPECT_EQ(element.background_colour, 0u);
    EXPECT_EQ(element.highlight_colour, 0u);
    EXPECT_STREQ(element.font_face, "Quartz");
    EXPECT_EQ(element.font_weight, 400);
    EXPECT_EQ(element.char_set, 1);
    EXPECT_EQ(element.font_size, 0);
    EXPECT_EQ(element.format_flags, 0x4240u);
    EXPECT_EQ(value_of(element.highlight_list), nullptr);
    EXPECT_EQ(element.char_width, 0);
    EXPECT_EQ(element.selection_start, 0);
    EXPECT_EQ(element.selection_end, 0);
    EXPECT_EQ(element.use_user_colour, 0);
    EXPECT_EQ(element.user_colour, 0u);
    // With every variable, variable callback and source function empty, this callback is the
    // readout's one source of text, so it must be set.
    EXPECT_NE(value_of(element.string_callback), nullptr);
    // Room for the widest text a running engine gives: "-999" to "9999" and its NUL at least.
    EXPECT_EQ(element.char_count, 8) << engine.gauge;
}

// Declared values, checked on the records as loaded, before any callback has run.
TEST_F(ElementTree, BothTreesHoldTheSameTwentyFourElementsInOneChain) {
    const auto expected = expected_chain();
    // A fatal check, since the loop below indexes expected up to chain::length - 1.
    ASSERT_EQ(expected.size(), chain::length);
    for (const MonitorEngine& engine : both_engines) {
        kestrawing::module::GaugeHeader& header = gauge(engine);
        // Must be fatal: the next check reads through this pointer.
        ASSERT_NE(value_of(header.element_list), nullptr);
        EXPECT_EQ(header.element_list[1], nullptr) << "the list names the root alone";
        const auto order = ElementEvaluator::drawing_order(header);
        // Stops the test before order is indexed, here by i and i + 1 and after the loop by the
        // chain constants.
        ASSERT_EQ(order.size(), chain::length) << engine.gauge;
        for (size_t i = 0; i < chain::length; ++i) {
            // Puts the gauge and the element's index on each failure inside this pass, including
            // those raised in expect_unbound, which does not know which element it was given.
            SCOPED_TRACE(testing::Message() << engine.gauge << " element " << i);
            const kestrawing::module::ElementHeader& element = *order[i];
            EXPECT_EQ(element.kind, expected[i].kind);
            EXPECT_EQ(element.bitmap_id, expected[i].bitmap);
            EXPECT_EQ(element.offset.x, 0);
            EXPECT_EQ(element.offset.y, 0);
            // Each record points back to its own monitor's header, so a record linked into the
            // other monitor's chain would fail here.
            EXPECT_EQ(value_of(element.gauge), &header);
            EXPECT_EQ(element.image_flags, 0x83u);
            EXPECT_EQ(element.special_flags, 0u);
            EXPECT_EQ(value_of(element.failure_records), nullptr);
            // Each element but the last links to exactly one successor through a list ended by a
            // null entry; the last has no list at all. For i = 22 the successor must be order[23],
            // and for i = 23 the pointer itself must be null.
            if (i + 1 < chain::length) {
                ASSERT_NE(value_of(element.next_elements), nullptr);
                EXPECT_EQ(element.next_elements[0], order[i + 1]);
                EXPECT_EQ(element.next_elements[1], nullptr);
            } else {
                EXPECT_EQ(value_of(element.next_elements), nullptr);
            }
            // The kind decides which larger record the header begins, so the slider fields may be
            // read only after this test. A slider takes both its x and its y movement from
            // callbacks, with variables, scales and lags left empty.
            if (element.kind == kestrawing::module::element_kind::slider) {
                const auto& slider = reinterpret_cast<const kestrawing::module::SliderElement&>(element);
                expect_unbound(slider.x_var);
                expect_unbound(slider.y_var);
                EXPECT_EQ(value_of(slider.x_scale), 0.0);
                EXPECT_EQ(value_of(slider.y_scale), 0.0);
                EXPECT_EQ(value_of(slider.x_var_callback), nullptr);
                EXPECT_EQ(value_of(slider.y_var_callback), nullptr);
                EXPECT_EQ(value_of(slider.x_lag), nullptr);
                EXPECT_EQ(value_of(slider.y_lag), nullptr);
                EXPECT_NE(value_of(slider.x_callback), nullptr);
                EXPECT_NE(value_of(slider.y_callback), nullptr);
            }
            // The same rule as for sliders, with the range and scale fields at zero too. y_min and
            // y_max are left out because they carry values of their own; the next test compares
            // them between the monitors.
            if (element.kind == kestrawing::module::element_kind::moving_image) {
                const auto& image = reinterpret_cast<const kestrawing::module::MovingImageElement&>(element);
                expect_unbound(image.x_var);
                expect_unbound(image.y_var);
                EXPECT_EQ(value_of(image.x_min), 0.0);
                EXPECT_EQ(value_of(image.x_max), 0.0);
                EXPECT_EQ(value_of(image.scale_x), 0.0);
                EXPECT_EQ(value_of(image.scale_y), 0.0);
                EXPECT_EQ(value_of(image.offset_x), 0.0);
                EXPECT_EQ(value_of(image.offset_y), 0.0);
                EXPECT_EQ(value_of(image.x_var_callback), nullptr);
                EXPECT_EQ(value_of(image.y_var_callback), nullptr);
                EXPECT_EQ(value_of(image.x_lag), nullptr);
                EXPECT_EQ(value_of(image.y_lag), nullptr);
                EXPECT_NE(value_of(image.y_callback), nullptr);
            }
        }
        EXPECT_EQ(order[chain::background]->position.x, 0);
        EXPECT_EQ(order[chain::background]->position.y, 0);
        // Both boxes end at the same right edge and share one height: 94 + 308 = 402 for this
        // readout and 214 + 188 = 402 for the cylinder-head one.
        expect_readout_fields(*reinterpret_cast<kestrawing::module::StringElement*>(order[chain::egt_readout]),
                              {94, 240}, {308, 75}, engine);
        expect_readout_fields(*reinterpret_cast<kestrawing::module::StringElement*>(order[chain::cht_readout]),
                              {214, 240}, {188, 75}, engine);
    }
}

// Views a header as the full record it begins, without a copy and without a check. The caller must
// have matched the element's kind first, or the fields read would lie in some other record.
template <typename Element>
Element& as(kestrawing::module::ElementHeader* element) {
    return *reinterpret_cast<Element*>(element);
}

TEST_F(ElementTree, OnlyTheCallbacksAndTheHeaderDifferBetweenTheMonitors) {
    // Both chains come from the one loaded module, so their record and callback addresses can be
    // compared directly.
    const auto left = ElementEvaluator::drawing_order(gauge(engine_1));
    const auto right = ElementEvaluator::drawing_order(gauge(engine_2));
    ASSERT_EQ(left.size(), chain::length);
    ASSERT_EQ(right.size(), chain::length);
    std::set<kestrawing::module::MovingImageCallback> x_callbacks;
    // Kept as untyped pointers so that string, slider and moving-image callbacks, which have
    // different function types, can be counted and compared in one set.
    std::set<const void*> left_callbacks;
    std::set<const void*> right_callbacks;
    for (size_t i = 0; i < chain::length; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NE(left[i], right[i]) << "each monitor has records of its own";
        // The right face is the left one's: where its elements stand and how far they travel.
        EXPECT_EQ(left[i]->position.x, right[i]->position.x);
        EXPECT_EQ(left[i]->position.y, right[i]->position.y);
        // Switches on the left element's kind and reads the right one as the same type. That
        // relies on both chains having the same kinds in the same places, which the test before
        // this one checks.
        switch (left[i]->kind) {
            case kestrawing::module::element_kind::string:
                EXPECT_NE(value_of(as<kestrawing::module::StringElement>(left[i]).string_callback),
                          value_of(as<kestrawing::module::StringElement>(right[i]).string_callback));
                left_callbacks.insert(
                    reinterpret_cast<const void*>(as<kestrawing::module::StringElement>(left[i]).string_callback));
                right_callbacks.insert(
                    reinterpret_cast<const void*>(as<kestrawing::module::StringElement>(right[i]).string_callback));
                break;
            case kestrawing::module::element_kind::slider: {
                const auto& l = as<kestrawing::module::SliderElement>(left[i]);
                const auto& r = as<kestrawing::module::SliderElement>(right[i]);
                const kestrawing::module::SliderCallback left_pair[] = {value_of(l.x_callback), value_of(l.y_callback)};
                const kestrawing::module::SliderCallback right_pair[] = {value_of(r.x_callback),
                                                                         value_of(r.y_callback)};
                // Compares like with like, x against x and y against y. A callback shared across
                // axes or positions is caught by the counts and the disjointness check after the
                // loop.
                for (size_t axis = 0; axis < 2; ++axis) {
                    EXPECT_NE(left_pair[axis], right_pair[axis]);
                    left_callbacks.insert(reinterpret_cast<const void*>(left_pair[axis]));
                    right_callbacks.insert(reinterpret_cast<const void*>(right_pair[axis]));
                }
                break;
            }
            case kestrawing::module::element_kind::moving_image: {
                const auto& l = as<kestrawing::module::MovingImageElement>(left[i]);
                const auto& r = as<kestrawing::module::MovingImageElement>(right[i]);
                EXPECT_EQ(value_of(l.y_min), value_of(r.y_min));
                EXPECT_EQ(value_of(l.y_max), value_of(r.y_max));
                EXPECT_EQ(value_of(l.x_callback), value_of(r.x_callback)) << "bar_x_cb serves both monitors";
                // Only the left callback is collected; the equality just checked extends the
                // result to the right monitor.
                x_callbacks.insert(value_of(l.x_callback));
                EXPECT_NE(value_of(l.y_callback), value_of(r.y_callback));
                left_callbacks.insert(reinterpret_cast<const void*>(l.y_callback));
                right_callbacks.insert(reinterpret_cast<const void*>(r.y_callback));
                break;
            }
            // The background arrives here; it adds no callback to the sets.
            default: break;
        }
    }
    // All 13 moving images of a monitor, 7 bars and 6 cylinder-head marks, must share one x
    // callback.
    EXPECT_EQ(x_callbacks.size(), 1u);
    // 2 readouts, 14 mark callbacks, 6 bars, the pressure bar, 4 CHT factors, 2 annunciator.
    EXPECT_EQ(left_callbacks.size(), 29u);
    // Each side makes 31 insertions: 2 readouts, 8 sliders with 2 each and 13 moving images. The
    // set drops the two repeats from the shared cylinder-head callbacks, leaving 29, so any
    // further sharing would lower the count.
    EXPECT_EQ(right_callbacks.size(), 29u);
    // The loop above compared only elements at the same position; this also rules out a left
    // callback turning up anywhere in the right chain.
    for (const void* callback : left_callbacks) EXPECT_EQ(right_callbacks.count(callback), 0u);
    // The CHT columns share their factor's callback: 2 with 3, 4 with 6.
    const auto cht_callback = [&](int column) {
        return as<kestrawing::module::MovingImageElement>(left[chain::cht_mark(column)]).y_callback;
    };
    EXPECT_EQ(cht_callback(2), cht_callback(3));
    EXPECT_EQ(cht_callback(4), cht_callback(6));
    // Takes one column from each sharing group. Together with the two equalities above, four
    // distinct entries settle all six columns: 1, 2 with 3, 4 with 6, and 5.
    const std::set<kestrawing::module::MovingImageCallback> distinct = {cht_callback(1), cht_callback(2),
                                                                        cht_callback(4), cht_callback(5)};
    EXPECT_EQ(distinct.size(), 4u);
}

// Looks only at the bitmap ids in the element records of both chains, so a bitmap reached by any
// other route is outside this check.
TEST_F(ElementTree, NoRecordNamesTheMasksTheDimFaceOrTheSoundBitmap) {
    for (const MonitorEngine& engine : both_engines)
        for (kestrawing::module::ElementHeader* element : ElementEvaluator::drawing_order(gauge(engine)))
            for (int32_t unnamed : {0x1201, 0x1501, 0xAC40, 0x100})
                EXPECT_NE(element->bitmap_id, unnamed) << engine.gauge;
}

TEST_F(ElementTree, HeadersNameTheirMonitorsListsAndCallbacks) {
    kestrawing::module::GaugeHeader& left = gauge(engine_1);
    kestrawing::module::GaugeHeader& right = gauge(engine_2);
    // Both headers are checked for null before they are compared below, since a null pointer and a
    // valid one would also count as different.
    for (kestrawing::module::GaugeHeader* header : {&left, &right}) {
        EXPECT_EQ(header->header_version, 800);
        EXPECT_EQ(header->nominal_width_mm, 100);
        EXPECT_NE(value_of(header->mouse_areas), nullptr);
        EXPECT_NE(value_of(header->gauge_callback), nullptr);
    }
    // Distinct lists, mouse areas and callbacks keep the two monitors separate, so neither header
    // leads to the other's elements or click areas.
    EXPECT_NE(value_of(left.element_list), value_of(right.element_list));
    EXPECT_NE(value_of(left.mouse_areas), value_of(right.mouse_areas));
    EXPECT_NE(value_of(left.gauge_callback), value_of(right.gauge_callback));
}

}  // namespace
