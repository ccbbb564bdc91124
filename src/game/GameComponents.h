#pragma once

#include "src/core/Singleton.h"
#include "src/game/CharacterManager.h"
#include "src/game/Map.h"

namespace engine {
template <typename T>
class FieldList;
}

namespace chase {

class CameraController;
class CharacterManager;
class Map;

// The game scene's registry of shared components, set in the scene.
class GameComponents : public Singleton<GameComponents> {
public:
    static void Describe(engine::FieldList<GameComponents>& fields);

    // The map every match is played on.
    Map* DebugMap() const { return m_DebugMap.Get(); }
    // The scene camera's controller; null when the scene has none.
    CameraController* GetCameraController() const;
    CharacterManager* GetCharacterManager() const { return m_CharacterManager.Get(); }

private:
    engine::WeakHandle<Map> m_DebugMap;
    engine::WeakHandle<CameraController> m_CameraController;
    engine::WeakHandle<CharacterManager> m_CharacterManager;
};

} // namespace chase
