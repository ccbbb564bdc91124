/*
 * Hangs a skin under the character, hands it the motor and lets the animation bridge and event
 * listeners catch up. SetSkin relies on the siblings and the parent that OnCreate settles, so it
 * has to run after it.
 */
#include "src/characters/CharacterSkinHandler.h"

#include "src/characters/CharacterSkin.h"
#include "src/core/EventHandler.h"
#include "src/game/CharacterEvents.h"
#include "src/locomotion/AnimatorMonitor.h"
#include "src/locomotion/CharacterLocomotion.h"

#include "engine/assets/FieldList.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"

namespace chase {

void CharacterSkinHandler::Describe(engine::FieldList<CharacterSkinHandler>& fields)
{
    fields.Add("m_SkinParent", &CharacterSkinHandler::m_SkinParent);
}

void CharacterSkinHandler::OnCreate()
{
    m_AnimatorMonitor = GetComponent<AnimatorMonitor>();
    m_CharacterLocomotion = GetComponent<CharacterLocomotion>();
    if (m_SkinParent == nullptr) {
        engine::Log::Error("CharacterSkinHandler on '{}' has no skin parent (m_SkinParent); skins hang from the "
                           "character's root",
                           GetSceneObject().Name());
        m_SkinParent = &GetTransform();
    }
}

void CharacterSkinHandler::SetSkin(CharacterSkin* skin)
{
    if (skin == nullptr) {
        engine::Log::Error("CharacterSkinHandler.SetSkin on '{}': no skin", GetSceneObject().Name());
        return;
    }
    m_CurrentSkin = skin;
    skin->Attach(m_CharacterLocomotion);

    engine::Transform& transform = skin->GetTransform();
    // Read before SetParent and written back as local values, so the world pose becomes an offset
    // from the parent: a skin handed over at (0, 0, 1) ends at (5, 0, 1) under an unrotated,
    // unscaled parent at (5, 0, 0).
    const engine::Vector3 handedPosition = transform.Position();
    const engine::Quaternion handedRotation = transform.Rotation();
    transform.SetParent(m_SkinParent, true);
    transform.SetAsFirstSibling();
    transform.SetLocalPosition(handedPosition);
    transform.SetLocalRotation(handedRotation);

    // Comes after the reparenting and before the event, so listeners meet a bridge already rebuilt
    // for this skin.
    if (m_AnimatorMonitor != nullptr) {
        m_AnimatorMonitor->Rebuild();
    }
    EventHandler::Execute(&GetSceneObject(), CharacterEvents::OnCharacterSkinChanged, skin);
}

} // namespace chase
