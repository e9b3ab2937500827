// SPDX-License-Identifier: MIT
#include "fuzz_doubles.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace {

// Copying the bits, not converting the number, is what keeps a NaN's sign and payload.
double from_bits(uint64_t bits) {
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// The nextafter entries sit one step away from 1, 2 and 3, so a comparison with any tolerance
// would wrongly take them for commands.
const double interesting[] = {
    0.0,
    -0.0,
    1.0,
    2.0,
    3.0,
    std::nextafter(1.0, 0.0),
    std::nextafter(2.0, 3.0),
    std::nextafter(3.0, 4.0),
    -1.0,
    4.0,
    0.5,
    std::numeric_limits<double>::quiet_NaN(),
    -std::numeric_limits<double>::quiet_NaN(),
    from_bits(0x7ff0000000000001),  // signalling NaN
    from_bits(0xfff8dead0000beef),  // NaN with a payload and the sign set
    std::numeric_limits<double>::infinity(),
    -std::numeric_limits<double>::infinity(),
    std::numeric_limits<double>::max(),
    std::numeric_limits<double>::lowest(),
    std::numeric_limits<double>::denorm_min(),
    std::numeric_limits<double>::min(),
    1e300,
    -1e300,
    459.67,
    1859.67,
    9999.5,
    -999.5,
    999.5,
    -99.5,
    1e10,
    -1e10,
    4294967296.0,
};

}  // namespace

// One bool from the input chooses between the table and a raw bit pattern. Once the input is used
// up the provider returns false and then 0, which gives 0.0.
double fuzz_double(FuzzedDataProvider& data) {
    if (data.ConsumeBool()) return data.PickValueInArray(interesting);
    return from_bits(data.ConsumeIntegral<uint64_t>());
}
