// SPDX-License-Identifier: MIT
// Host records use 4-byte packing on every target (a pointer or double inside a record is
// aligned to 4), as the host lays them out in its 32-bit and its x64 build alike. Included before
// a group of records, with host_packing_end.h after it; no include guard.
#include "abi_attributes.h"
#pragma pack(push, 4)
