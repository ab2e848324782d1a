/*
 * Counts heap requests by defining malloc, calloc and realloc in the executable; each adds one to
 * a shared atomic counter, then passes the call to glibc's own allocator.
 */
#include "bench/allocation_counter.h"

#include <atomic>
#include <cstddef>

extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* block, std::size_t size);
}

namespace {
// Constant-initialised, so it is ready for allocations made before main.
std::atomic<long> allocations{0};
}

// Symbols of the executable come before the C library's for every library loaded after it.
extern "C" void* malloc(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(size);
}

extern "C" void* calloc(std::size_t count, std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_calloc(count, size);
}

extern "C" void* realloc(void* block, std::size_t size) {
    // A realloc counts as one request even when the block stays in place.
    allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_realloc(block, size);
}

long allocationsSoFar() {
    return allocations.load(std::memory_order_relaxed);
}
