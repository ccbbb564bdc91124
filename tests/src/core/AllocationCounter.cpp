#include "AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace {
std::size_t g_Allocations = 0;
}

std::size_t chase::testing::AllocationCount() { return g_Allocations; }

// The other forms of new and delete (arrays, no-throw) forward to these.
void* operator new(std::size_t size)
{
    ++g_Allocations;
    if (void* memory = std::malloc(size == 0 ? 1 : size)) {
        return memory;
    }
    throw std::bad_alloc();
}

void operator delete(void* memory) noexcept { std::free(memory); }

void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
