#pragma once

// Counts every allocation made through the C library's allocator in this process, and the bytes
// in use: malloc, calloc, realloc, reallocarray, memalign, posix_memalign, aligned_alloc, valloc
// and pvalloc, and through them every form of operator new. Linked into an executable, or
// preloaded into one (LD_PRELOAD). With RING_SCENE_HEAP_COUNT_FILE set, the figures are kept in
// that file, two longs mapped shared, where another process can read them as they change.

struct HeapCount {
    long allocations; // calls that returned a block, since the process started
    long bytesInUse;  // usable bytes of the blocks not yet freed
};

HeapCount heapCountSoFar();
