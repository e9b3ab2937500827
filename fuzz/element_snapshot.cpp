// SPDX-License-Identifier: MIT
#include "element_snapshot.h"

#include <cstddef>
#include <cstring>

#include "element_callbacks.h"
#include "element_evaluation.h"

using namespace kestrawing::host;

namespace {

constexpr uint32_t callback_bits = kestrawing::module::image_bright | kestrawing::module::image_hidden;

// The length comes from element_record_size() and not from sizeof the header, so the fields that
// follow the header in a larger record are copied too.
std::vector<unsigned char> bytes_of(const kestrawing::module::ElementHeader* element) {
    const auto* start = reinterpret_cast<const unsigned char*>(element);
    return {start, start + element_record_size(*element)};
}

// Copied out with memcpy because a byte vector holds no uint32_t object to point at.
uint32_t flags_in(const std::vector<unsigned char>& bytes) {
    uint32_t flags;
    std::memcpy(&flags, bytes.data() + offsetof(kestrawing::module::ElementHeader, image_flags), sizeof flags);
    return flags;
}

// The record with its two callback bits cleared, so only the other bytes compare.
std::vector<unsigned char> without_callback_bits(std::vector<unsigned char> bytes) {
    // Used on both the old and the new bytes, so a flip of either callback bit compares equal
    // while a change to another bit of the same flags word still shows.
    const uint32_t flags = flags_in(bytes) & ~callback_bits;
    std::memcpy(bytes.data() + offsetof(kestrawing::module::ElementHeader, image_flags), &flags, sizeof flags);
    return bytes;
}

// Gives the offset from the start of the record, or an empty string when nothing differs. The loop
// runs over `before`, so `after` must be at least as long.
std::string first_difference(const std::vector<unsigned char>& before, const std::vector<unsigned char>& after) {
    for (size_t i = 0; i < before.size(); ++i)
        if (before[i] != after[i]) return "byte " + std::to_string(i);
    return {};
}

}  // namespace

// Keeps a pointer to the live record beside the copy of its bytes. changes_beyond() reads through
// that pointer later, so the gauges must stay loaded as long as the snapshot is used.
ElementSnapshot::ElementSnapshot(const std::vector<kestrawing::module::GaugeHeader*>& gauges) {
    for (kestrawing::module::GaugeHeader* gauge : gauges)
        for (kestrawing::module::ElementHeader* element : ElementEvaluator::drawing_order(*gauge))
            records_.push_back({element, bytes_of(element)});
}

// With a null `own` no record gets the exemption and each is compared in full. The search stops at
// the first record that differs: a changed byte 5 in a foreign record of kind 3 gives "another
// element's record (kind 3), byte 5".
std::string ElementSnapshot::changes_beyond(const kestrawing::module::ElementHeader* own) const {
    for (const Record& record : records_) {
        const std::vector<unsigned char> now = bytes_of(record.element);
        const bool is_own = record.element == own;
        const std::string where =
            is_own ? first_difference(without_callback_bits(record.bytes), without_callback_bits(now))
                   : first_difference(record.bytes, now);
        if (!where.empty())
            return (is_own ? "its own record, "
                           : "another element's record (kind " + std::to_string(record.element->kind) + "), ") +
                   where;
    }
    return {};
}
