// SPDX-License-Identifier: MIT
#pragma once

// Host records are packed to 4 bytes, so in the x64 layout (and natively) a pointer or double in
// one may sit 4 bytes off its natural alignment, where binding a reference to it, as EXPECT_EQ
// and a range-for do, is undefined. The tests read such a field as a copy: value_of(record.field).
template <typename Field>
Field value_of(Field field) {
    return field;
}
