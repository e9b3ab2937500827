// SPDX-License-Identifier: MIT
#include "element_tree.h"

#include <utility>

#include "face_geometry.h"
#include "indicator_callbacks.h"
#include "resource_ids.h"

namespace kestrawing::engine_monitor {

namespace {

// Builds one linked tree of gauge elements per engine as constant data. The engine's callbacks are
// gathered in a table, small builders fill each kind of element from its bitmap, position, scale
// and callback, and build_tree places the elements and then links them through chain_member, which
// turns a chain index into an element. The links point into monitor_trees, where the finished tree
// will live, and not into the local copy being filled. The root list leads to the background and
// each later element is reached from the one before it.
constexpr int32_t background_bitmap = KW_BITMAP_MONITOR_FACE;
constexpr int32_t selection_mark_bitmap = KW_BITMAP_SELECTION_MARK;
constexpr int32_t egt_bar_bitmap = KW_BITMAP_EGT_BAR;
constexpr int32_t lean_find_bitmap = KW_BITMAP_LEAN_FIND;
constexpr int32_t cht_mark_bitmap = KW_BITMAP_CHT_MARK;

// Every figure below is the shipped file's, and panels rely on it: the places fit the face picture
// (face_geometry.h), the ranges turn the callbacks' values into heights on the face, and the text
// fields go to the host's text drawing as they stand. None of them is to be tuned.

// The selection marks' row, between the face's cylinder numbers and the bars, each mark 4 pixels
// in from its column's left edge. (That the row is 94, as the first column's x is, is chance.)
constexpr int selection_mark_inset = 4;
constexpr int selection_mark_top = 94;
// The seventh column, which has a bar and no cylinder-head mark.
constexpr module::PixelPoint pressure_bar_position = {column_left + column_pitch * cylinder_count, bar_top};
// Above the face's number 5.
constexpr module::PixelPoint lean_find_position = {216, 65};
// Both readout boxes end two pixels beyond the face's right edge, so the four-digit one runs under
// the three-digit one from x 214 on.
constexpr module::PixelPoint egt_readout_position = {94, 240};
constexpr module::PixelPoint egt_readout_box = {308, 75};
constexpr module::PixelPoint cht_readout_position = {214, 240};
constexpr module::PixelPoint cht_readout_box = {188, 75};
// The values at the two ends of each moving image's travel.
constexpr double egt_bar_top_value = 1900;
constexpr double pressure_bar_top_value = 70;
constexpr double cht_mark_bottom_value = 280;
constexpr double cht_mark_top_value = 500;

// The readouts' text as the host draws it. The font size (0) and the text-format code are the
// host's codes, passed through: their bits mean nothing to the module, so the format code stays
// the one word the shipped file carries.
constexpr uint32_t readout_text_colour = module::colour_word(255, 255, 128);
constexpr int32_t readout_font_weight = 400;
constexpr uint8_t readout_char_set = 1;
constexpr uint32_t readout_format_flags = 0x4240;
constexpr char readout_font_face[] = "Quartz";

// The callbacks of one engine, in the order callbacks_for lists them. They are matched by
// position, and the two readouts share a type, so swapping those two in one place only would still
// compile and exchange what they show.
struct MonitorCallbacks {
    module::StringCallback egt_readout;
    module::StringCallback cht_readout;
    module::SliderCallback selection_mark_x[selection_mark_count];
    module::SliderCallback selection_mark_y[selection_mark_count];
    module::MovingImageCallback egt_bar[cylinder_count];
    module::MovingImageCallback pressure_bar;
    module::MovingImageCallback cht_mark_by_factor[cht_mark_factor_count];
    module::SliderCallback lean_find_x;
    module::SliderCallback lean_find_y;
};

// The three sequences only carry index packs to expand. Marks and cylinders count from 1 in the
// callback templates, so indices 0 to 6 become marks 1 to 7, while factors are passed on from 0 as
// they are.
template <int engine, int... mark, int... cylinder, int... factor>
constexpr MonitorCallbacks callbacks_for(std::integer_sequence<int, mark...>, std::integer_sequence<int, cylinder...>,
                                         std::integer_sequence<int, factor...>) {
    return {
        egt_readout_cb<engine>,
        cht_readout_cb<engine>,
        {selection_mark_x_cb<engine, mark + 1>...},
        {selection_mark_y_cb<engine, mark + 1>...},
        {egt_bar_cb<engine, cylinder + 1>...},
        pressure_bar_cb<engine>,
        {cht_mark_cb<engine, factor>...},
        lean_find_annunciator_x_cb<engine>,
        lean_find_annunciator_y_cb<engine>,
    };
}

template <int engine>
constexpr MonitorCallbacks monitor_callbacks = callbacks_for<engine>(
    std::make_integer_sequence<int, selection_mark_count>{}, std::make_integer_sequence<int, cylinder_count>{},
    std::make_integer_sequence<int, cht_mark_factor_count>{});

// Indexed by engine, like monitor_trees; the two must keep the same order, or elements would point
// back to the other monitor's header.
constexpr module::GaugeHeader* monitor_headers[engine_count] = {&edm700_l_header, &edm700_r_header};

constexpr module::PixelPoint column_position(int column) { return {column_left + column_pitch * column, bar_top}; }

constexpr module::StringElement readout(module::PixelPoint position, module::PixelPoint box,
                                        module::StringCallback callback) {
    module::StringElement element{};
    element.common = module::element_header(module::element_kind::string, module::no_bitmap, position);
    element.box_size = box;
    element.text_colour = readout_text_colour;
    for (size_t i = 0; i < sizeof readout_font_face; ++i) element.font_face[i] = readout_font_face[i];
    element.font_weight = readout_font_weight;
    element.char_set = readout_char_set;
    element.format_flags = readout_format_flags;
    element.char_count = readout_char_count;
    element.string_callback = callback;
    return element;
}

// A slider with both scales 0: it stays where it is declared and only shows or hides.
constexpr module::SliderElement switched_image(int32_t bitmap, module::PixelPoint position, module::SliderCallback x,
                                               module::SliderCallback y) {
    module::SliderElement element{};
    element.common = module::element_header(module::element_kind::slider, bitmap, position);
    element.x_var = module::module_var(0);
    element.y_var = module::module_var(0);
    element.x_callback = x;
    element.y_callback = y;
    return element;
}

// Moves only up and down, behind its mask window.
constexpr module::MovingImageElement column_image(int32_t bitmap, module::PixelPoint position, double y_min,
                                                  double y_max, module::MovingImageCallback y) {
    module::MovingImageElement element{};
    element.common = module::element_header(module::element_kind::moving_image, bitmap, position);
    element.x_var = module::module_var(0);
    element.y_var = module::module_var(0);
    element.y_min = y_min;
    element.y_max = y_max;
    element.x_callback = bar_x_cb;
    element.y_callback = y;
    return element;
}

// The elements in chain order: each one is drawn before the next, so marks lie over bars.
constexpr module::ElementHeader& chain_member(MonitorElements& elements, int index) {
    // Each range starts where the one before ends. With 7 marks and 6 cylinders: marks 3 to 9, EGT
    // bars 10 to 15, the pressure bar 16, CHT marks 17 to 22 and the annunciator 23. Index 12 is
    // thus egt_bars[2]. A new kind of element needs its own range here and a larger
    // monitor_element_count.
    constexpr int first_mark = 3;
    constexpr int first_bar = first_mark + selection_mark_count;
    constexpr int pressure = first_bar + cylinder_count;
    constexpr int first_cht_mark = pressure + 1;
    constexpr int annunciator = first_cht_mark + cylinder_count;
    static_assert(annunciator + 1 == monitor_element_count, "24 elements in one chain");
    if (index == 0) return elements.monitor_background.common;
    if (index == 1) return elements.egt_readout.common;
    if (index == 2) return elements.cht_readout.common;
    if (index < first_bar) return elements.selection_marks[index - first_mark].common;
    if (index < pressure) return elements.egt_bars[index - first_bar].common;
    if (index == pressure) return elements.pressure_bar.common;
    if (index < annunciator) return elements.cht_marks[index - first_cht_mark].common;
    return elements.lean_find_annunciator.common;
}

template <int engine>
constexpr MonitorTree build_tree() {
    constexpr const MonitorCallbacks& callbacks = monitor_callbacks<engine>;
    MonitorTree& placed = monitor_trees[engine];
    MonitorTree tree{};
    MonitorElements& elements = tree.elements;

    elements.monitor_background.common =
        module::element_header(module::element_kind::static_image, background_bitmap, {0, 0});
    elements.egt_readout = readout(egt_readout_position, egt_readout_box, callbacks.egt_readout);
    elements.cht_readout = readout(cht_readout_position, cht_readout_box, callbacks.cht_readout);
    for (int k = 0; k < selection_mark_count; ++k)
        elements.selection_marks[k] =
            switched_image(selection_mark_bitmap, {column_position(k).x + selection_mark_inset, selection_mark_top},
                           callbacks.selection_mark_x[k], callbacks.selection_mark_y[k]);
    for (int k = 0; k < cylinder_count; ++k)
        elements.egt_bars[k] =
            column_image(egt_bar_bitmap, column_position(k), 0, egt_bar_top_value, callbacks.egt_bar[k]);
    elements.pressure_bar =
        column_image(egt_bar_bitmap, pressure_bar_position, 0, pressure_bar_top_value, callbacks.pressure_bar);
    for (int k = 0; k < cylinder_count; ++k)
        elements.cht_marks[k] =
            column_image(cht_mark_bitmap, column_position(k), cht_mark_bottom_value, cht_mark_top_value,
                         callbacks.cht_mark_by_factor[cht_mark_factor_by_column[k]]);
    elements.lean_find_annunciator =
        switched_image(lean_find_bitmap, lean_find_position, callbacks.lean_find_x, callbacks.lean_find_y);

    for (int i = 0; i < monitor_element_count; ++i) {
        module::ElementHeader& element = chain_member(elements, i);
        element.gauge = monitor_headers[engine];
        if (i + 1 == monitor_element_count) break;
        element.next_elements = placed.next_lists[i];
        tree.next_lists[i][0] = &chain_member(placed.elements, i + 1);
    }
    tree.root_list[0] = &placed.elements.monitor_background.common;
    return tree;
}

// Evaluating the builders here proves the trees are constant data, set before any code runs.
static_assert(build_tree<engine_1>().elements.egt_readout.char_count == readout_char_count, "");
// One assertion per engine, as each is a separate instantiation with callbacks of its own.
static_assert(build_tree<engine_2>().elements.cht_readout.char_count == readout_char_count, "");

}  // namespace

// The order matters: build_tree links into the entry at its engine's index, so each result must be
// stored at that index or its chain would run into the other engine's tree.
MonitorTree monitor_trees[engine_count] = {build_tree<engine_1>(), build_tree<engine_2>()};

}  // namespace kestrawing::engine_monitor
