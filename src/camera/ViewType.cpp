/*
 * Holds what the camera views share: the attached character, its anchor, yaw and pitch, and the
 * current anchor offset. Rotate updates the angles, and derived views build their position in Move
 * from the anchor helpers and the camera transform. Skin listening lasts as long as a character is
 * attached, while ability listening runs between Activate and Deactivate. Crouch events change the
 * offset through a tween, which GetAnchorPosition picks up on its next call. Character, anchor and
 * listener keys are weak handles, so the helpers check for null on each use.
 */
#include "src/camera/ViewType.h"

#include "src/abilities/HeightChange.h"
#include "src/camera/CameraController.h"
#include "src/core/EventHandler.h"
#include "src/game/CharacterEvents.h"
#include "src/locomotion/AnimatorMonitor.h"
#include "src/locomotion/CharacterLocomotion.h"

#include "engine/animation/AnimationController.h"
#include "engine/assets/FieldList.h"
#include "engine/core/SceneObject.h"
#include "engine/math/Mathf.h"
#include "engine/render/Camera.h"
#include "engine/tween/Tween.h"

namespace chase {

namespace {

using engine::Callback;

} // namespace

void ViewType::Describe(engine::FieldList<ViewType>& fields)
{
    fields.Add("m_NearClipPlane", &ViewType::m_NearClipPlane);
    fields.Add("m_AnchorOffset", &ViewType::m_AnchorOffset);
    fields.Add("m_CrouchOffset", &ViewType::m_CrouchOffset);
    fields.Add("m_MinPitchLimit", &ViewType::m_MinPitchLimit);
    fields.Add("m_MaxPitchLimit", &ViewType::m_MaxPitchLimit);
    fields.Add("m_CollisionLayerMask", &ViewType::m_CollisionLayerMask);
    fields.Add("m_CollisionRadius", &ViewType::m_CollisionRadius);
}

// The tweens call the offset getter and setter on this object, so one left running would write to
// freed memory.
ViewType::~ViewType() { engine::Tween::KillAll(this); }

void ViewType::AttachCharacter(CharacterLocomotion* characterLocomotion)
{
    // The old listener goes first. The motor is stored before the anchor is looked up, because
    // GetCharacterAnchor reads it. With a null motor the anchor lookup gives null and the last
    // call adds nothing.
    ListenToSkin(false);
    m_CharacterLocomotion = characterLocomotion;
    SetCharacterAnchor(GetCharacterAnchor());
    ListenToSkin(true);
}

void ViewType::Initialize(CameraController* cameraController)
{
    m_CameraController = cameraController;
    // Copies the configured offset once, so the fields must be filled in before this. A later
    // change to m_AnchorOffset shows only when a crouch glide next uses it.
    SetAnchorOffset(m_AnchorOffset);
}

void ViewType::Deinitialize()
{
    // Both calls do nothing when their listener is already off, so this works whether or not the
    // view was deactivated first.
    ListenToSkin(false);
    ListenToAbilities(false);
    engine::Tween::KillAll(this);
}

void ViewType::Activate(float yaw, float pitch)
{
    m_Yaw = yaw;
    m_Pitch = pitch;
    if (m_CameraController != nullptr && m_CameraController->Camera() != nullptr) {
        m_CameraController->Camera()->SetNearClipPlane(m_NearClipPlane);
    }
    // Needs a character attached beforehand: without one no ability listener is added.
    ListenToAbilities(true);
}

void ViewType::Deactivate()
{
    m_Yaw = 0.0f;
    m_Pitch = 0.0f;
    ListenToAbilities(false);
}

engine::Vector3 ViewType::Move() { return engine::Vector3::Zero(); }

engine::Quaternion ViewType::Rotate(float deltaYaw, float deltaPitch, engine::Vector2 lookDelta)
{
    m_Yaw += deltaYaw + lookDelta.x;
    // The clamped value is what is stored, so pushing past a limit builds up no excess. With a
    // limit of 72, pitch 70 plus 5 gives 72, and a following -5 gives 67 at once. Yaw is left to
    // grow: 350 plus 20 is 370.
    m_Pitch = engine::Mathf::Clamp(m_Pitch + deltaPitch + lookDelta.y, m_MinPitchLimit, m_MaxPitchLimit);
    return engine::Quaternion::Euler(m_Pitch, m_Yaw, 0.0f);
}

engine::Transform* ViewType::GetCharacterAnchor() { return Visual(); }

void ViewType::OnCharacterSkinChanged(CharacterSkin* /*skin*/) {}

// The target is built from the configured offsets, not the current one, so repeated starts do not
// add up. With an anchor height of 1.5 and a crouch offset of -0.5, a start glides to 1.0 and a
// stop back to 1.5. Other abilities, and a null one, fail the cast and are ignored.
void ViewType::OnCharacterAbilityActive(Ability* ability, bool isStart)
{
    if (dynamic_cast<HeightChange*>(ability) == nullptr) {
        return;
    }
    // A glide already under way keeps running; started later, this one sets the offset last.
    const engine::Vector3 target = isStart ? m_AnchorOffset + m_CrouchOffset : m_AnchorOffset;
    engine::Tween::To(engine::Tween::Getter::Bind<&ViewType::AnchorOffset>(this),
                      engine::Tween::Setter::Bind<&ViewType::SetAnchorOffset>(this), target, CrouchTweenDuration);
}

engine::Vector3 ViewType::LookPosition() const
{
    const engine::Transform* camera = CameraTransform();
    return camera != nullptr ? camera->Position() : engine::Vector3::Zero();
}

engine::Vector3 ViewType::LookDirection() const
{
    const engine::Transform* camera = CameraTransform();
    return camera != nullptr ? camera->Forward() : engine::Vector3::Forward();
}

engine::Vector3 ViewType::GetAnchorPosition() const
{
    const engine::Transform* anchor = CharacterAnchor();
    const engine::Transform* visual = Visual();
    if (anchor == nullptr || visual == nullptr) {
        return LookPosition();
    }
    // The offset turns with the visual root rather than with the anchor, so an animated bone's
    // rotation does not swing it. With an unrotated root, an anchor at (2, 1, 0) and an offset of
    // (0, 0.5, 0) give (2, 1.5, 0).
    return anchor->Position() + visual->TransformDirection(AnchorOffset());
}

engine::Transform* ViewType::CharacterAnchor() const
{
    engine::SceneObject* anchor = m_CharacterAnchor.Get();
    return anchor != nullptr ? &anchor->GetTransform() : nullptr;
}

void ViewType::SetCharacterAnchor(engine::Transform* anchor)
{
    // Keeps the scene object's handle instead of the transform pointer, so CharacterAnchor can
    // return null once a pooled skin's bone is gone.
    m_CharacterAnchor = anchor != nullptr ? &anchor->GetSceneObject() : nullptr;
}

CharacterLocomotion* ViewType::AttachedLocomotion() const { return m_CharacterLocomotion.Get(); }

engine::Transform* ViewType::Visual() const
{
    const CharacterLocomotion* locomotion = AttachedLocomotion();
    return locomotion != nullptr ? locomotion->Visual() : nullptr;
}

engine::Transform* ViewType::BoneOrVisual(engine::HumanBone bone) const
{
    const CharacterLocomotion* locomotion = AttachedLocomotion();
    const AnimatorMonitor* monitor = locomotion != nullptr ? locomotion->GetComponent<AnimatorMonitor>() : nullptr;
    const engine::AnimationController* animator = monitor != nullptr ? monitor->Animator() : nullptr;
    if (animator == nullptr) {
        return Visual();
    }
    // Null here differs from the visual root above: FirstPerson replaces it with the skin's own
    // transform, while the third-person views hold the camera still when the anchor is null.
    return animator->IsHuman() ? animator->GetBoneTransform(bone) : nullptr;
}

engine::Transform* ViewType::CameraTransform() const
{
    return m_CameraController != nullptr ? &m_CameraController->GetTransform() : nullptr;
}

float ViewType::CameraNearClipPlane() const
{
    const engine::Camera* camera = m_CameraController != nullptr ? m_CameraController->Camera() : nullptr;
    // Prefers the plane the camera really uses; this view's own setting serves only when there is
    // no camera.
    return camera != nullptr ? camera->NearClipPlane() : m_NearClipPlane;
}

void ViewType::ListenToSkin(bool listen)
{
    // Bound the same way for adding and removing, so that Unsubscribe can match the entry
    // Subscribe made.
    const auto action = Callback<void(CharacterSkin*)>::Bind<&ViewType::OnCharacterSkinChanged>(this);
    if (listen) {
        CharacterLocomotion* locomotion = AttachedLocomotion();
        // The flag keeps a second call from adding the listener twice, which would run the handler
        // twice per event.
        if (locomotion == nullptr || m_ListensToSkin) {
            return;
        }
        // The key is remembered because the motor's handle may be empty by the time the listener
        // is removed.
        m_SkinListenerKey = &locomotion->GetSceneObject();
        EventHandler::Subscribe(&locomotion->GetSceneObject(), CharacterEvents::OnCharacterSkinChanged, action);
        m_ListensToSkin = true;
        return;
    }
    if (m_ListensToSkin) {
        // A key that is gone takes its entries with it: nothing can raise them any more.
        if (const engine::SceneObject* key = m_SkinListenerKey.Get()) {
            EventHandler::Unsubscribe(key, CharacterEvents::OnCharacterSkinChanged, action);
        }
        m_ListensToSkin = false;
        m_SkinListenerKey.Reset();
    }
}

// Works like ListenToSkin but with its own flag and key, since a view that is not current still
// follows skin changes while ignoring abilities.
void ViewType::ListenToAbilities(bool listen)
{
    const auto action = Callback<void(Ability*, bool)>::Bind<&ViewType::OnCharacterAbilityActive>(this);
    if (listen) {
        CharacterLocomotion* locomotion = AttachedLocomotion();
        if (locomotion == nullptr || m_ListensToAbilities) {
            return;
        }
        m_AbilityListenerKey = &locomotion->GetSceneObject();
        EventHandler::Subscribe(&locomotion->GetSceneObject(), CharacterEvents::OnCharacterAbilityActive, action);
        m_ListensToAbilities = true;
        return;
    }
    if (m_ListensToAbilities) {
        if (const engine::SceneObject* key = m_AbilityListenerKey.Get()) {
            EventHandler::Unsubscribe(key, CharacterEvents::OnCharacterAbilityActive, action);
        }
        // Cleared even when the key is gone, so that a later Activate can subscribe again.
        m_ListensToAbilities = false;
        m_AbilityListenerKey.Reset();
    }
}

} // namespace chase
