#pragma once

#include "engine/core/Random.h"

#include <span>
#include <utility>

namespace chase {

class CollectionUtils {
public:
    // Shuffles in place so that every order is equally likely (Fisher–Yates, drawing from the
    // engine's global generator). Arrays of zero or one element stay as they are.
    template <typename T>
    static void Shuffle(std::span<T> array)
    {
        const int count = static_cast<int>(array.size());
        for (int i = 0; i + 1 < count; ++i) {
            const int j = engine::Random::Range(i, count);
            std::swap(array[static_cast<std::size_t>(i)], array[static_cast<std::size_t>(j)]);
        }
    }
};

} // namespace chase
