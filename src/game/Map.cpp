#include "src/game/Map.h"

#include "src/game/SpawnPoint.h"
#include "src/game/Waypoint.h"

namespace chase {

void Map::OnCreate()
{
    // The map's markers live and die with the map, so plain pointers are safe here.
    m_Waypoints.clear();
    m_SpawnPoints.clear();
    GetSceneObject().GetComponentsInChildren(m_Waypoints);
    GetSceneObject().GetComponentsInChildren(m_SpawnPoints);
}

} // namespace chase
