/*
 * Registers a counting hook through the macro and checks that one RunAll calls it exactly once.
 */
#include "engine/core/StartupHooks.h"

#include <gtest/gtest.h>

namespace {

int g_Resets = 0;
void ResetCounter() { ++g_Resets; }
CHASE_STARTUP_HOOK(ResetCounter);

TEST(StartupHooksTest, RegisteredHooksRunOnEachCall)
{
    g_Resets = 0;
    engine::StartupHooks::RunAll();
    EXPECT_EQ(g_Resets, 1);
    EXPECT_GE(engine::StartupHooks::Count(), 1);
}

} // namespace
