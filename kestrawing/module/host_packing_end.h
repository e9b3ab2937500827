// SPDX-License-Identifier: MIT
// Closes a group opened by host_packing_begin.h; no include guard.
#if KW_PIN_LAYOUT
#pragma pack(pop)
#endif
