#pragma once

#include <string_view>

namespace chase {

// Booleans in the engine's settings store, kept as the integers 1 (true) and 0 (false).
class PrefsPro {
public:
    PrefsPro() = delete;

    static void SetBool(std::string_view key, bool value);
    // `defaultValue` when the key is absent; otherwise true exactly when the stored integer is 1
    // (any other integer reads as false).
    static bool GetBool(std::string_view key, bool defaultValue);
};

} // namespace chase
