/*
 * Replaces the C library's public allocation functions with wrappers that call glibc's internal
 * ones and keep two atomic figures: blocks handed out and usable bytes still held. Allocating
 * calls pass their result through counted, and free passes its block through uncount. The figures
 * start in a static Counts, and before main they may move to a shared file mapping. All updates
 * and heapCountSoFar go through the counts pointer, so they follow that move.
 */
#include "tests/support/heap_counter.h"

#include <fcntl.h>
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

// glibc's own allocator under its internal names: the definitions below replace the public ones
// for the whole process, the C library's internal calls included.
extern "C" {
void* __libc_malloc(std::size_t size);
void __libc_free(void* block);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* block, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void* __libc_valloc(std::size_t size);
void* __libc_pvalloc(std::size_t size);
}

namespace {

struct Counts {
    std::atomic<long> allocations;
    std::atomic<long> bytesInUse;
};
static_assert(std::atomic<long>::is_always_lock_free, "the counts are shared between processes");

// Static storage starts at zero and the pointer needs no code to run, so allocations made before
// any constructor are already counted.
Counts ownCounts;
Counts* counts = &ownCounts;

// Where another process can read the counts: a shared mapping of the named file. Set up before
// main, with nothing that allocates.
__attribute__((constructor)) void shareCounts() {
    const char* path = std::getenv("RING_SCENE_HEAP_COUNT_FILE");
    if (path == nullptr)
        return;
    const int fd = open(path, O_RDWR | O_CREAT, 0644);
    if (fd < 0)
        return;
    // The file must have its full length before the mapping is touched, because access past the
    // end of a file raises SIGBUS.
    if (ftruncate(fd, sizeof(Counts)) == 0) {
        void* shared = mmap(nullptr, sizeof(Counts), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (shared != MAP_FAILED) {
            auto* c = static_cast<Counts*>(shared);
            // Figures gathered so far are carried over before the pointer switches, so the totals
            // continue instead of restarting at zero.
            c->allocations.store(ownCounts.allocations.load());
            c->bytesInUse.store(ownCounts.bytesInUse.load());
            counts = c;
        }
    }
    close(fd);
}

void* counted(void* block) {
    if (block != nullptr) {
        counts->allocations.fetch_add(1, std::memory_order_relaxed);
        counts->bytesInUse.fetch_add(static_cast<long>(malloc_usable_size(block)),
                                     std::memory_order_relaxed);
    }
    return block;
}

void uncount(void* block) {
    if (block != nullptr)
        counts->bytesInUse.fetch_sub(static_cast<long>(malloc_usable_size(block)),
                                     std::memory_order_relaxed);
}

} // namespace

extern "C" {

void* malloc(std::size_t size) {
    return counted(__libc_malloc(size));
}

void free(void* block) {
    // The size has to be read while the block is still allocated.
    uncount(block);
    __libc_free(block);
}

void* calloc(std::size_t count, std::size_t size) {
    return counted(__libc_calloc(count, size));
}

void* realloc(void* block, std::size_t size) {
    // Read first, since the old block may be gone after the call. Growing from 104 to 200 usable
    // bytes subtracts 104, then adds 200 and one allocation. A failed resize to a nonzero size
    // leaves the old block and the figures alone.
    const long before = block != nullptr ? static_cast<long>(malloc_usable_size(block)) : 0;
    void* moved = __libc_realloc(block, size);
    if (moved != nullptr) {
        counts->bytesInUse.fetch_sub(before, std::memory_order_relaxed);
        return counted(moved);
    }
    if (size == 0) // the block was freed
        counts->bytesInUse.fetch_sub(before, std::memory_order_relaxed);
    return nullptr;
}

void* reallocarray(void* block, std::size_t count, std::size_t size) {
    // Dividing avoids the overflow itself: SIZE_MAX / 2 + 1 elements of 2 bytes would wrap to a
    // size of 0.
    if (size != 0 && count > SIZE_MAX / size) {
        errno = ENOMEM;
        return nullptr;
    }
    return realloc(block, count * size);
}

void* memalign(std::size_t alignment, std::size_t size) {
    return counted(__libc_memalign(alignment, size));
}

void* aligned_alloc(std::size_t alignment, std::size_t size) {
    return counted(__libc_memalign(alignment, size));
}

int posix_memalign(void** out, std::size_t alignment, std::size_t size) {
    // With 8-byte pointers, 24 passes the multiple test but 24 & 23 is 16, so it is refused as no
    // power of two.
    if (alignment % sizeof(void*) != 0 || (alignment & (alignment - 1)) != 0)
        return EINVAL;
    void* block = counted(__libc_memalign(alignment, size));
    if (block == nullptr)
        return ENOMEM;
    *out = block;
    return 0;
}

void* valloc(std::size_t size) {
    return counted(__libc_valloc(size));
}

void* pvalloc(std::size_t size) {
    return counted(__libc_pvalloc(size));
}

} // extern "C"

HeapCount heapCountSoFar() {
    return {counts->allocations.load(), counts->bytesInUse.load()};
}
