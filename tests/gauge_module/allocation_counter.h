// SPDX-License-Identifier: MIT
#pragma once
#include <cstddef>

// Counts heap allocations made anywhere in the process, the loaded module included, while an
// instance is alive. The hook replaces the C allocator, so operator new is counted too.
class AllocationCount {
public:
    AllocationCount();
    ~AllocationCount();
    AllocationCount(const AllocationCount&) = delete;
    AllocationCount& operator=(const AllocationCount&) = delete;

    size_t allocations() const;
};

// Whether a library loaded at run time would call the counting allocator.
bool allocation_hook_reaches_loaded_libraries();
