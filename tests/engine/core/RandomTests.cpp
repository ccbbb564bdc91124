/*
 * Pins down the random number streams with fixed seeds. Draws reseeds and takes 64 numbers, so
 * that two runs can be compared whole, and the other tests sample ranges or mix cosmetic draws in.
 * The generator's state is static, so a test seeds before it relies on a sequence.
 */
#include "engine/core/Random.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using engine::Random;

std::vector<int> Draws(std::uint32_t seed)
{
    Random::Seed(seed);
    std::vector<int> draws;
    for (int i = 0; i < 64; ++i) {
        draws.push_back(Random::Range(0, 1000));
    }
    return draws;
}

TEST(RandomTest, SameSeedSameRun)
{
    EXPECT_EQ(Draws(42), Draws(42));
    EXPECT_NE(Draws(42), Draws(43));
}

TEST(RandomTest, RangesStayInBoundsAndCoverThem)
{
    Random::Seed(1);
    std::vector<int> seen(5, 0);
    for (int i = 0; i < 2000; ++i) {
        const int value = Random::Range(-2, 3);
        ASSERT_GE(value, -2);
        ASSERT_LT(value, 3);
        // Adding 2 maps the draws -2 to 2 onto slots 0 to 4.
        ++seen[static_cast<std::size_t>(value + 2)];
        const float unit = Random::Value();
        ASSERT_GE(unit, 0.0f);
        ASSERT_LE(unit, 1.0f);
    }
    for (int count : seen) {
        EXPECT_GT(count, 300) << "each of five values should come up about 400 times in 2000";
    }
    EXPECT_EQ(Random::Range(7, 7), 7) << "an empty range gives its minimum";
    // A reversed range also gives its first argument.
    EXPECT_EQ(Random::Range(7, 3), 7);
}

} // namespace

namespace {

TEST(RandomTest, CosmeticDrawsLeaveTheGamesStreamAsItWas)
{
    const std::vector<int> plain = Draws(42);
    Random::Seed(42);
    std::vector<int> mixed;
    // Had a cosmetic draw advanced the game's stream, mixed would drift from plain.
    for (int i = 0; i < 64; ++i) {
        const int shown = Random::CosmeticRange(1000, 2000);
        ASSERT_GE(shown, 1000);
        ASSERT_LT(shown, 2000);
        mixed.push_back(Random::Range(0, 1000));
    }
    EXPECT_EQ(mixed, plain);

    Random::Seed(7);
    const int first = Random::CosmeticRange(0, 1 << 30);
    Random::Seed(7);
    EXPECT_EQ(Random::CosmeticRange(0, 1 << 30), first) << "seeded with the game's stream";
}

} // namespace
