#pragma once

#include "engine/animation/HumanBone.h"
#include "engine/core/Object.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

#include <cstdint>

namespace engine {
class SceneObject;
class Transform;
template <typename T>
class FieldList;
} // namespace engine

namespace chase {

class Ability;
class CameraController;
class CharacterLocomotion;
class CharacterSkin;

// One way of placing the camera (first person, third person, the ragdoll's), held and driven by
// the CameraController. It keeps the camera's yaw and pitch while it is current, follows an anchor
// on the attached character with an offset, and keeps the camera out of walls with a sphere cast.
// While the character crouches (a HeightChange ability runs) the offset glides by m_CrouchOffset.
//
// Call order (the controller's): Initialize once; AttachCharacter for each character attached;
// Activate / Deactivate as it becomes current and stops being so, with Rotate then Move once per
// frame in between; Deinitialize once, when the controller goes.
class ViewType {
public:
    static void Describe(engine::FieldList<ViewType>& fields);

    // Stops the crouch tweens still running on the anchor offset.
    virtual ~ViewType();

    // The anchor offset in use (m, in the frame of the character's visual root); m_AnchorOffset
    // from Initialize on, moved by the crouch tween.
    engine::Vector3 AnchorOffset() const { return m_CurrentAnchorOffset; }
    void SetAnchorOffset(engine::Vector3 offset) { m_CurrentAnchorOffset = offset; }
    // Camera yaw (degrees, not wrapped) and pitch (degrees, positive looks down); both 0 while the
    // view type is not current.
    float Yaw() const { return m_Yaw; }
    float Pitch() const { return m_Pitch; }

    // Follows a new character: stores its motor, takes its anchor and listens for its skin changes.
    // Null lets the character go and stops listening.
    virtual void AttachCharacter(CharacterLocomotion* characterLocomotion);
    // Once, when the controller is created: stores it; AnchorOffset = m_AnchorOffset.
    virtual void Initialize(CameraController* cameraController);
    // Once, when the controller goes: stops listening to the attached character.
    virtual void Deinitialize();
    // Becomes current with this yaw and pitch (degrees); the camera takes this view's near clip
    // plane, and the view starts listening for the character's abilities.
    virtual void Activate(float yaw, float pitch);
    // Stops being current: yaw and pitch back to 0, the ability listener removed.
    virtual void Deactivate();
    // The camera position for this frame (world, m); called after Rotate, so the camera's axes
    // are this frame's. The base has no placement of its own: the origin.
    virtual engine::Vector3 Move();
    // Adds the yaw and pitch changes (degrees) and the look delta, clamps the pitch to the limits,
    // and returns the camera rotation: Euler (pitch, yaw, 0).
    virtual engine::Quaternion Rotate(float deltaYaw, float deltaPitch, engine::Vector2 lookDelta);
    // The point of the character the camera follows: its visual root.
    virtual engine::Transform* GetCharacterAnchor();
    // Listener of "OnCharacterSkinChanged" on the attached character.
    virtual void OnCharacterSkinChanged(CharacterSkin* skin);
    // Listener of "OnCharacterAbilityActive" while current: a HeightChange starting glides the
    // anchor offset to m_AnchorOffset + m_CrouchOffset over 0.3 s, its stop glides it back.
    virtual void OnCharacterAbilityActive(Ability* ability, bool isStart);

    // The camera's position and forward direction.
    engine::Vector3 LookPosition() const;
    engine::Vector3 LookDirection() const;
    // The character anchor's position plus AnchorOffset turned from the visual root's frame into
    // world space.
    engine::Vector3 GetAnchorPosition() const;

    // Duration of the crouch glide (s).
    static constexpr float CrouchTweenDuration = 0.3f;

protected:
    ViewType() = default;

    // The anchor, or null when none was found or it is gone.
    engine::Transform* CharacterAnchor() const;
    void SetCharacterAnchor(engine::Transform* anchor);
    // The attached motor, or null when none is attached or it is gone.
    CharacterLocomotion* AttachedLocomotion() const;
    // The attached motor's visual root, or null.
    engine::Transform* Visual() const;
    // The bone of the character's current animation controller: null when the controller is not
    // humanoid; the visual root when the character has no animation controller (yet).
    engine::Transform* BoneOrVisual(engine::HumanBone bone) const;
    // The controller's camera transform.
    engine::Transform* CameraTransform() const;
    float CameraNearClipPlane() const;

    float m_NearClipPlane = 0.1f;
    engine::Vector3 m_AnchorOffset;
    engine::Vector3 m_CrouchOffset;
    float m_MinPitchLimit = -72.0f;
    float m_MaxPitchLimit = 72.0f;
    std::int32_t m_CollisionLayerMask = 1; // bit n is layer n
    float m_CollisionRadius = 0.05f;
    CameraController* m_CameraController = nullptr;
    float m_Yaw = 0.0f;
    float m_Pitch = 0.0f;

private:
    void ListenToSkin(bool listen);
    void ListenToAbilities(bool listen);

    engine::Vector3 m_CurrentAnchorOffset;
    // Held as handles: the character and its pooled skin can go while the view keeps them.
    engine::WeakHandle<CharacterLocomotion> m_CharacterLocomotion;
    engine::WeakHandle<engine::SceneObject> m_CharacterAnchor;
    // The scene objects the listeners were added on, so that they are removed from the same keys.
    engine::WeakHandle<engine::SceneObject> m_SkinListenerKey;
    engine::WeakHandle<engine::SceneObject> m_AbilityListenerKey;
    bool m_ListensToSkin = false;
    bool m_ListensToAbilities = false;
};

} // namespace chase
