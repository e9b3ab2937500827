// SPDX-License-Identifier: MIT
#pragma once
#include <string>
#include <vector>

#include "element_records.h"

// The bytes of every element record of the given gauges, to tell afterwards what a call wrote.
class ElementSnapshot {
public:
    explicit ElementSnapshot(const std::vector<kestrawing::module::GaugeHeader*>& gauges);

    // Empty when every record is as taken, except that `own` (if given) may differ in its
    // image_bright and image_hidden bits; otherwise what differs first.
    std::string changes_beyond(const kestrawing::module::ElementHeader* own) const;

private:
    struct Record {
        const kestrawing::module::ElementHeader* element;
        std::vector<unsigned char> bytes;
    };
    std::vector<Record> records_;
};
