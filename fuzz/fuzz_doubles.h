// SPDX-License-Identifier: MIT
#pragma once
#include <fuzzer/FuzzedDataProvider.h>

// A double for a named variable or token: mostly the values that break comparisons and
// formatting (NaNs with payloads and signs, infinities, negative zero, the extremes, the command
// numbers and their neighbours), otherwise any bit pattern.
double fuzz_double(FuzzedDataProvider& data);
