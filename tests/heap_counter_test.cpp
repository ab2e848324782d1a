// The heap counter sees every way of allocating, once each.

#include <malloc.h>

#include <cstdlib>
#include <functional>
#include <new>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/cases.h"
#include "tests/support/heap_counter.h"

namespace {

using cases::operator<<;

// The pointer is kept in a volatile so that the compiler cannot drop the pair.
void* volatile kept = nullptr;

struct AllocationCase {
    const char* name;
    // Must make exactly one allocation and release it before returning, since the test expects the
    // count to rise by one and the bytes in use to end where they began.
    std::function<void()> allocateAndFree;
};

class HeapCounterTest : public ::testing::TestWithParam<AllocationCase> {};

// Compares two snapshots, so whatever was allocated earlier cancels out. Both are taken before the
// first EXPECT, which keeps GoogleTest's own allocations out of the difference. An entry point
// counted twice, say in new and again in a malloc beneath it, would give 2 here.
TEST_P(HeapCounterTest, CountsOneAllocationAndFreesItsBytes) {
    const HeapCount before = heapCountSoFar();
    GetParam().allocateAndFree();
    const HeapCount after = heapCountSoFar();
    EXPECT_EQ(after.allocations - before.allocations, 1);
    EXPECT_EQ(after.bytesInUse, before.bytesInUse);
}

// Stricter than the usual default alignment of new, so that new and delete on this type pick the
// overloads taking std::align_val_t.
struct alignas(64) Aligned {
    char bytes[64];
};

INSTANTIATE_TEST_SUITE_P(
    EntryPoints, HeapCounterTest,
    ::testing::Values(
        AllocationCase{"Malloc", [] { std::free(kept = std::malloc(100)); }},
        AllocationCase{"Calloc", [] { std::free(kept = std::calloc(10, 10)); }},
        AllocationCase{"ReallocFromNull", [] { std::free(kept = std::realloc(nullptr, 100)); }},
        AllocationCase{"Reallocarray", [] { std::free(kept = reallocarray(nullptr, 10, 10)); }},
        AllocationCase{"Memalign", [] { std::free(kept = memalign(64, 100)); }},
        AllocationCase{"AlignedAlloc", [] { std::free(kept = std::aligned_alloc(64, 128)); }},
        AllocationCase{"PosixMemalign",
                       [] {
                           // posix_memalign returns its block through a void**, which cannot point
                           // at the volatile kept, hence the local.
                           void* block = nullptr;
                           // A failure here returns from the lambda alone; the test body still
                           // runs its own checks.
                           ASSERT_EQ(posix_memalign(&block, 64, 100), 0);
                           std::free(kept = block);
                       }},
        AllocationCase{"Valloc", [] { std::free(kept = valloc(100)); }},
        AllocationCase{"Pvalloc", [] { std::free(kept = pvalloc(100)); }},
        AllocationCase{"New", [] { delete static_cast<int*>(kept = new int(1)); }},
        AllocationCase{"NewArray", [] { delete[] static_cast<int*>(kept = new int[10]); }},
        AllocationCase{"NewNothrow",
                       [] { delete static_cast<int*>(kept = new (std::nothrow) int(1)); }},
        AllocationCase{"NewAligned", [] { delete static_cast<Aligned*>(kept = new Aligned); }},
        AllocationCase{"NewArrayAligned",
                       [] { delete[] static_cast<Aligned*>(kept = new Aligned[3]); }},
        AllocationCase{"NewAlignedNothrow",
                       [] { delete static_cast<Aligned*>(kept = new (std::nothrow) Aligned); }}),
    cases::Name());

TEST(HeapCounter, FollowsAReallocatedBlock) {
    const HeapCount before = heapCountSoFar();
    void* block = std::malloc(16);
    block = std::realloc(block, 4096);
    const HeapCount grown = heapCountSoFar();
    // The malloc is one and the realloc another, whether or not the block moves.
    EXPECT_EQ(grown.allocations - before.allocations, 2);
    // A lower bound, as an allocator may hand out more than was asked for. Old bytes left counted
    // after the realloc would pass here but fail the equality after the free.
    EXPECT_GE(grown.bytesInUse - before.bytesInUse, 4096);
    std::free(kept = block);
    EXPECT_EQ(heapCountSoFar().bytesInUse, before.bytesInUse);
}

} // namespace
