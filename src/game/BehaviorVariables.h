#pragma once

#include <string_view>

namespace chase {

// Names of the behaviour-tree variables that the game sets.
class BehaviorVariables {
public:
    BehaviorVariables() = delete;

    // The list of waypoint scene objects a survivor bot's tree roams; set by NpcCharacter from
    // the current map.
    static constexpr std::string_view Waypoints = "Waypoints";
};

} // namespace chase
