#include "support/AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<std::uint64_t> g_Allocations{0};
}

std::uint64_t chase::testing::AllocationCount() { return g_Allocations.load(std::memory_order_relaxed); }

void chase::testing::CountAllocation() { g_Allocations.fetch_add(1, std::memory_order_relaxed); }

// The other forms of new and delete (arrays, no-throw) forward to these.
void* operator new(std::size_t size)
{
    chase::testing::CountAllocation();
    if (void* memory = std::malloc(size == 0 ? 1 : size)) {
        return memory;
    }
    throw std::bad_alloc();
}

void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
