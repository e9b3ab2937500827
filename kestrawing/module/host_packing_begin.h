// SPDX-License-Identifier: MIT
// Host records use 4-byte packing on the 32-bit target (a double inside a record is aligned to
// 4). A 64-bit native build keeps natural alignment, so its pointers and doubles stay aligned.
// Included before a group of records, with host_packing_end.h after it; no include guard.
#include "module/abi_attributes.h"
#if KW_PIN_LAYOUT
#pragma pack(push, 4)
#endif
