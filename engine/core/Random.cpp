#include "engine/core/Random.h"

namespace engine {

std::mt19937& Random::Generator()
{
    static std::mt19937 generator(0x5eed);
    return generator;
}

void Random::Seed(std::uint32_t seed) { Generator().seed(seed); }

int Random::Range(int minInclusive, int maxExclusive)
{
    if (maxExclusive <= minInclusive + 1) {
        return minInclusive;
    }
    // Our own mapping rather than std::uniform_int_distribution, whose algorithm differs between
    // standard libraries: a seed must give the same run on every platform.
    const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(maxExclusive) - minInclusive);
    const std::uint64_t draw = (static_cast<std::uint64_t>(Generator()()) * span) >> 32;
    return static_cast<int>(minInclusive + static_cast<std::int64_t>(draw));
}

float Random::Value()
{
    return static_cast<float>(Generator()()) / static_cast<float>(std::mt19937::max());
}

float Random::Range(float minInclusive, float maxInclusive)
{
    return minInclusive + (maxInclusive - minInclusive) * Value();
}

} // namespace engine
