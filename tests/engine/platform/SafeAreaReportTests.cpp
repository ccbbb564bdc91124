#include "engine/platform/SafeAreaReport.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using engine::SafeAreaReport;

// The activity reports from its own thread, maybe several times between two frames: the game's
// thread sees the latest report once.
TEST(SafeAreaReport, TheGamesThreadTakesTheLatestReportOnce)
{
    SafeAreaReport::Insets taken;
    SafeAreaReport::TakeChanged(taken); // whatever an earlier test left
    EXPECT_FALSE(SafeAreaReport::TakeChanged(taken));

    std::thread activity([] {
        SafeAreaReport::Publish({.Left = 130.0f, .Top = 0.0f, .Right = 0.0f, .Bottom = 60.0f});
        SafeAreaReport::Publish({.Left = 0.0f, .Top = 0.0f, .Right = 130.0f, .Bottom = 60.0f});
    });
    activity.join();

    ASSERT_TRUE(SafeAreaReport::TakeChanged(taken));
    EXPECT_EQ(taken.Left, 0.0f);
    EXPECT_EQ(taken.Right, 130.0f) << "the phone turned round: the cut-out is on the right now";
    EXPECT_EQ(taken.Bottom, 60.0f);
    EXPECT_FALSE(SafeAreaReport::TakeChanged(taken)) << "taken once";
}

} // namespace
