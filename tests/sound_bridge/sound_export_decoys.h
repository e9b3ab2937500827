// SPDX-License-Identifier: MIT
#pragma once

// How often the program's own exports named like GaugeSound's were called. The module must never
// reach them: asking for an export with no library handle would search the program itself.
int sound_export_decoy_calls();
