#pragma once

#include <string_view>

namespace chase {

// The player's stored choices. The perspective is kept in the settings store, so the next game,
// in this run or a later one, starts in the perspective last chosen.
class SaveManager {
public:
    SaveManager() = delete;

    static constexpr std::string_view IsFirstPersonKey = "IsFirstPerson";

    // The stored perspective: true for first person; false when nothing is stored (a first run
    // starts in third person).
    static bool IsFirstPerson();
    static void SetIsFirstPerson(bool isFirstPerson);
};

} // namespace chase
