#pragma once

#include "engine/core/Component.h"

#include <vector>

namespace chase {

class SpawnPoint;
class Waypoint;

// The root of a map: gathers its markers once, when it is created, in scene order (a parent
// before its children, siblings in order), active objects only.
class Map : public engine::Component {
public:
    const std::vector<Waypoint*>& Waypoints() const { return m_Waypoints; }
    const std::vector<SpawnPoint*>& SpawnPoints() const { return m_SpawnPoints; }

protected:
    void OnCreate() override;

private:
    std::vector<Waypoint*> m_Waypoints;
    std::vector<SpawnPoint*> m_SpawnPoints;
};

} // namespace chase
