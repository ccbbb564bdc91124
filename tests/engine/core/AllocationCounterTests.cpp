// The tests' allocation counter sees every way of taking memory from the heap, so that a path
// proven allocation-free cannot hide a growth behind malloc or an aligned allocation.
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include <malloc.h>

namespace {

// Keeps the compiler from pairing an allocation with its release and dropping both.
void* volatile g_Sink = nullptr;

TEST(AllocationCounterTest, CountsNewAndEveryFormOfTheCAllocator)
{
    struct Case {
        std::string Name;
        std::function<void()> Allocate;
    };
    const std::vector<Case> cases{
        {"new", [] {
             g_Sink = new int(1);
             delete static_cast<int*>(g_Sink);
         }},
        {"aligned new", [] {
             struct alignas(64) Wide {
                 char Bytes[64];
             };
             g_Sink = new Wide();
             delete static_cast<Wide*>(g_Sink);
         }},
#if !defined(__SANITIZE_ADDRESS__)
        {"malloc", [] { g_Sink = std::malloc(24); std::free(g_Sink); }},
        {"calloc", [] { g_Sink = std::calloc(3, 8); std::free(g_Sink); }},
        {"realloc", [] {
             void* block = std::malloc(8);
             g_Sink = block;
             const std::uint64_t before = chase::testing::AllocationCount();
             g_Sink = std::realloc(block, 4096);
             EXPECT_EQ(chase::testing::AllocationCount() - before, 1u) << "the realloc itself";
             std::free(g_Sink);
         }},
        {"aligned_alloc", [] { g_Sink = std::aligned_alloc(64, 128); std::free(g_Sink); }},
        {"posix_memalign", [] {
             void* block = nullptr;
             EXPECT_EQ(posix_memalign(&block, 64, 128), 0);
             g_Sink = block;
             std::free(g_Sink);
         }},
        {"memalign", [] { g_Sink = memalign(64, 128); std::free(g_Sink); }},
#endif
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::uint64_t before = chase::testing::AllocationCount();
        c.Allocate();
        EXPECT_GE(chase::testing::AllocationCount() - before, 1u);
    }
}

} // namespace
