#include "AllocationCounter.h"

#include <LinearMath/btAlignedAllocator.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<std::uint64_t> g_Allocations{0};

void* CountedBulletAlloc(std::size_t size)
{
    g_Allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size);
}

void BulletFree(void* memory) { std::free(memory); }

// Bullet's default allocator is malloc and free too, so blocks taken before this runs are freed
// correctly after it.
[[maybe_unused]] const bool g_BulletHooked = [] {
    btAlignedAllocSetCustom(&CountedBulletAlloc, &BulletFree);
    return true;
}();

} // namespace

std::uint64_t chase::testing::AllocationCount() { return g_Allocations.load(std::memory_order_relaxed); }

void* operator new(std::size_t size)
{
    g_Allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* memory = std::malloc(size == 0 ? 1 : size)) {
        return memory;
    }
    throw std::bad_alloc();
}

void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
