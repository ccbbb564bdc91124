/*
 * Exposes the registry's three references to the scene data and gives out the camera controller.
 */
#include "src/game/GameComponents.h"

#include "src/camera/CameraController.h"
#include "src/game/CharacterManager.h"
#include "src/game/Map.h"

#include "engine/assets/FieldList.h"

namespace chase {

void GameComponents::Describe(engine::FieldList<GameComponents>& fields)
{
    fields.Add("m_DebugMap", &GameComponents::m_DebugMap);
    fields.Add("m_CharacterManager", &GameComponents::m_CharacterManager);
    fields.Add("m_CameraController", &GameComponents::m_CameraController);
}

// Defined here because the class header only forward-declares CameraController.
CameraController* GameComponents::GetCameraController() const { return m_CameraController.Get(); }

} // namespace chase
