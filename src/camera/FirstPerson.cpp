#include "src/camera/FirstPerson.h"

#include "src/characters/CharacterSkin.h"
#include "src/locomotion/CharacterLocomotion.h"

#include "engine/assets/FieldList.h"
#include "engine/core/SceneObject.h"
#include "engine/math/Mathf.h"
#include "engine/physics/Physics.h"

namespace chase::Controller::Camera {

void FirstPerson::Describe(engine::FieldList<FirstPerson>& fields)
{
    fields.Inherit<ViewType>();
    fields.Add("m_LookDownOffset", &FirstPerson::m_LookDownOffset);
}

float FirstPerson::SmoothStep(float x)
{
    x = engine::Mathf::Clamp01(x);
    return x * x * (3.0f - 2.0f * x);
}

engine::Transform* FirstPerson::GetCharacterAnchor()
{
    return BoneOrVisual(engine::HumanBone::Head);
}

void FirstPerson::AttachCharacter(CharacterLocomotion* characterLocomotion)
{
    ViewType::AttachCharacter(characterLocomotion);
    TakeOriginalAnchorPosition();
}

void FirstPerson::OnCharacterSkinChanged(CharacterSkin* skin)
{
    ViewType::OnCharacterSkinChanged(skin);
    engine::Transform* anchor = GetCharacterAnchor();
    if (anchor == nullptr && skin != nullptr) {
        anchor = &skin->GetTransform();
    }
    SetCharacterAnchor(anchor);
    TakeOriginalAnchorPosition();
}

void FirstPerson::TakeOriginalAnchorPosition()
{
    // Fixed where the head is now, not where the animation carries it later.
    const engine::Transform* anchor = CharacterAnchor();
    const CharacterLocomotion* locomotion = AttachedLocomotion();
    if (anchor != nullptr && locomotion != nullptr) {
        m_OriginalAnchorPosition = locomotion->GetTransform().InverseTransformPoint(anchor->Position());
    }
}

engine::Vector3 FirstPerson::Move()
{
    const engine::Transform* visual = Visual();
    const engine::Transform* camera = CameraTransform();
    if (visual == nullptr || camera == nullptr) {
        return LookPosition();
    }
    // 1. The eye point with the anchor offset, in world space.
    const engine::Vector3 anchorPoint = visual->TransformPoint(m_OriginalAnchorPosition + AnchorOffset());
    // 2. How far the camera looks down: 0 level or up, 1 at the lowest pitch.
    const float t = m_MaxPitchLimit > 0.0f ? SmoothStep(engine::Mathf::Max(0.0f, m_Pitch / m_MaxPitchLimit)) : 0.0f;
    // 3. Looking down slides the camera along its own axes.
    engine::Vector3 desired = anchorPoint + camera->TransformDirection(m_LookDownOffset * t);
    // 4.-5. From the bare head to where the camera wants to be.
    const engine::Vector3 origin = visual->TransformPoint(m_OriginalAnchorPosition);
    const engine::Vector3 v = desired - origin;
    const float length = v.Magnitude();
    // With no offset at all the near plane still needs room in front of the camera.
    const engine::Vector3 direction = length > engine::Mathf::Epsilon ? v / length : camera->Forward();
    // 6.-7. A wall closer than the near plane pulls the camera back towards the head.
    const float nearPlane = CameraNearClipPlane();
    engine::RaycastHit hit;
    if (engine::Physics::SphereCast(origin, m_CollisionRadius, direction, hit, length + nearPlane,
                                    static_cast<std::uint32_t>(m_CollisionLayerMask),
                                    engine::QueryTriggerInteraction::Ignore)) {
        desired -= direction * (length + nearPlane - hit.Distance);
    }
    // 8.
    return desired;
}

} // namespace chase::Controller::Camera
