#pragma once

#include "src/core/Singleton.h"
#include "src/game/Map.h"

namespace chase {

class Map;

// Holds the map of the current match.
class MapManager : public Singleton<MapManager> {
public:
    // The map of the current (or last) match; none before the first.
    Map* CurrentMap() const { return m_CurrentMap.Get(); }
    void StartMap(Map* map) { m_CurrentMap = map; }
    // Keeps the last map: nothing to undo between games on the one map.
    void ClearMap() {}

private:
    engine::WeakHandle<Map> m_CurrentMap;
};

} // namespace chase
