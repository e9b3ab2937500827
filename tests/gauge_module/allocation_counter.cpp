// SPDX-License-Identifier: MIT
#include "allocation_counter.h"

#include <dlfcn.h>

#include <atomic>
#include <cstdlib>

// glibc's own allocator under its internal names: the replacements below forward to them.
extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* pointer, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
}

namespace {

std::atomic<bool> counting{false};
std::atomic<size_t> allocations_seen{0};

void note_allocation() {
    if (counting.load(std::memory_order_relaxed)) allocations_seen.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace

extern "C" {

void* malloc(size_t size) {
    note_allocation();
    return __libc_malloc(size);
}

void* calloc(size_t count, size_t size) {
    note_allocation();
    return __libc_calloc(count, size);
}

void* realloc(void* pointer, size_t size) {
    note_allocation();
    return __libc_realloc(pointer, size);
}

void* memalign(size_t alignment, size_t size) {
    note_allocation();
    return __libc_memalign(alignment, size);
}

void* aligned_alloc(size_t alignment, size_t size) { return memalign(alignment, size); }

int posix_memalign(void** result, size_t alignment, size_t size) {
    void* pointer = memalign(alignment, size);
    if (!pointer) return 12;  // ENOMEM
    *result = pointer;
    return 0;
}

}  // extern "C"

AllocationCount::AllocationCount() {
    allocations_seen = 0;
    counting = true;
}

AllocationCount::~AllocationCount() { counting = false; }

size_t AllocationCount::allocations() const { return allocations_seen; }

bool allocation_hook_reaches_loaded_libraries() {
    // The module's calls bind to the first malloc in the global scope, as this lookup does.
    return dlsym(RTLD_DEFAULT, "malloc") == reinterpret_cast<void*>(&malloc);
}
