#include "engine/core/Random.h"

namespace engine {

std::mt19937& Random::Generator()
{
    static std::mt19937 generator(0x5eed);
    return generator;
}

namespace {

// Seeds the cosmetic stream differently from the game's, so the two never draw the same numbers.
constexpr std::uint32_t CosmeticSalt = 0x9e3779b9u;

// Our own mapping rather than std::uniform_int_distribution, whose algorithm differs between
// standard libraries: a seed must give the same run on every platform.
int Draw(std::mt19937& generator, int minInclusive, int maxExclusive)
{
    if (maxExclusive <= minInclusive + 1) {
        return minInclusive;
    }
    const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(maxExclusive) - minInclusive);
    const std::uint64_t draw = (static_cast<std::uint64_t>(generator()) * span) >> 32;
    return static_cast<int>(minInclusive + static_cast<std::int64_t>(draw));
}

} // namespace

std::mt19937& Random::CosmeticGenerator()
{
    static std::mt19937 generator(0x5eed ^ CosmeticSalt);
    return generator;
}

void Random::Seed(std::uint32_t seed)
{
    Generator().seed(seed);
    CosmeticGenerator().seed(seed ^ CosmeticSalt);
}

int Random::Range(int minInclusive, int maxExclusive) { return Draw(Generator(), minInclusive, maxExclusive); }

int Random::CosmeticRange(int minInclusive, int maxExclusive)
{
    return Draw(CosmeticGenerator(), minInclusive, maxExclusive);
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
