#include "src/characters/CharacterShadow.h"

#include "src/characters/BaseCharacter.h"
#include "src/characters/CharacterSkin.h"
#include "src/characters/CharacterSkinHandler.h"
#include "src/characters/Health.h"
#include "src/game/LayerManager.h"
#include "src/locomotion/CharacterLocomotion.h"

#include "engine/animation/AnimationController.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Physics.h"
#include "engine/render/GroundDecal.h"

namespace chase {

namespace {

// Rays start this far above the hips, so that a body lying on the floor still finds it (m).
constexpr float ProbeLift = 0.3f;

} // namespace

// Room for the decals when the character is made: a hunter held back at spawn starts only when it
// is released.
void CharacterShadow::OnCreate() { m_Decals.reserve(4); }

void CharacterShadow::OnStart()
{
    m_Character = GetComponent<BaseCharacter>();
    m_Decals.clear();
    // Inactive ones too: the player's ring is hidden in first person, and shown again later.
    GetSceneObject().GetComponentsInChildren(m_Decals, true);
}

engine::SceneObject* CharacterShadow::Hips()
{
    CharacterSkin* skin = m_Character != nullptr && m_Character->SkinHandler != nullptr
                              ? m_Character->SkinHandler->CurrentSkin()
                              : nullptr;
    if (skin != m_Skin.Get() || (skin != nullptr && m_Hips.Get() == nullptr)) {
        m_Skin = skin;
        m_Hips = nullptr;
        const auto* controller =
            skin != nullptr ? skin->GetSceneObject().GetComponentInChildren<engine::AnimationController>(true) : nullptr;
        if (engine::Transform* hips = controller != nullptr ? controller->GetBoneTransform(engine::HumanBone::Hips) : nullptr) {
            m_Hips = &hips->GetSceneObject();
        }
    }
    return m_Hips.Get();
}

void CharacterShadow::OnLateUpdate()
{
    // Nothing reads where the marks lie when nothing draws them: a headless match, or a crowd of
    // bodies lying dead, pays no ray a frame for it.
    if (m_Decals.empty() || !engine::GroundDecal::AnyDrawn()) {
        return;
    }
    const engine::Vector3 feet = GetTransform().Position();
    const engine::SceneObject* hips = Hips();
    const engine::Vector3 body = hips != nullptr ? hips->GetTransform().Position() : feet;
    const bool alive = m_Character == nullptr || m_Character->Health == nullptr || m_Character->Health->IsAlive();
    const CharacterLocomotion* motor = m_Character != nullptr ? m_Character->CharacterLocomotion : nullptr;

    engine::Vector3 ground{body.x, feet.y, body.z};
    float heightAbove = 0.0f;
    if (!alive || motor == nullptr || !motor->IsGrounded()) {
        const auto solids = static_cast<std::uint32_t>(LayerManager::SolidObjectLayers());
        const std::uint32_t floors = solids & ~(1u << LayerManager::CharacterLayer);
        const engine::Vector3 origin = body + engine::Vector3::Up() * ProbeLift;
        engine::RaycastHit hit;
        if (engine::Physics::Raycast(origin, engine::Vector3::Down(), hit, ProbeLength, floors,
                                     engine::QueryTriggerInteraction::Ignore)) {
            ground = hit.Point;
            // A body lying on the floor casts its full shadow; one in the air a fainter one.
            heightAbove = alive ? feet.y - hit.Point.y : 0.0f;
        } else {
            heightAbove = ProbeLength;
        }
    }
    for (engine::GroundDecal* decal : m_Decals) {
        decal->SetGround(ground, heightAbove);
    }
}

} // namespace chase
