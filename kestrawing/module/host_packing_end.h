// SPDX-License-Identifier: MIT
// Closes a group opened by host_packing_begin.h; no include guard.
#pragma pack(pop)
