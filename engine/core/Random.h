#pragma once

#include <cstdint>
#include <random>

namespace engine {

// The engine's one global uniform generator. Headless runs seed it from --seed so that the same
// seed gives the same run; everything random in the game draws from here.
class Random {
public:
    static void Seed(std::uint32_t seed);
    // A whole number in [minInclusive, maxExclusive); minInclusive when the range is empty.
    static int Range(int minInclusive, int maxExclusive);
    // A float in [minInclusive, maxInclusive].
    static float Range(float minInclusive, float maxInclusive);
    // A float in [0, 1].
    static float Value();

    // A whole number in [minInclusive, maxExclusive) from a second stream, seeded with the first,
    // for what is only shown and never changes play (made-up counters on a menu): drawing from it
    // leaves the game's stream, and so a seeded run's play, as it was.
    static int CosmeticRange(int minInclusive, int maxExclusive);

private:
    static std::mt19937& Generator();
    static std::mt19937& CosmeticGenerator();
};

} // namespace engine
