#pragma once

#include "src/camera/ILookSource.h"

#include "engine/core/Component.h"
#include "engine/math/Vector2.h"

#include <memory>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <vector>

namespace engine {
class Camera;
template <typename T>
class FieldList;
} // namespace engine

namespace chase {

class CharacterLocomotion;
class ViewType;

// Drives the scene's one camera. It holds the view types configured on the scene (first person,
// the survivor's and the hunter's third person, the ragdoll view), keeps one of them current, and
// each frame asks it for the camera's rotation and then its position. It follows the local
// player's character, attached when that character spawns and detached with null when it
// despawns, and is that character's look source: where the player's eyes are and where they look.
//
// Call order: AttachCharacter(character) -> SetViewType(...) -> Move(...) once per frame (the
// player's locomotion handler) -> SetViewType on a switch, death or revive -> AttachCharacter(null).
class CameraController : public engine::Component, public ILookSource {
public:
    static void Describe(engine::FieldList<CameraController>& fields);

    CameraController();
    ~CameraController() override;

    std::string_view TypeName() const override { return "CameraController"; }

    // The camera on the controller's own scene object (set when the controller is created).
    engine::Camera* Camera() const { return m_Camera; }
    void SetCamera(engine::Camera* camera) { m_Camera = camera; }
    // The current view type; null until the first SetViewType and after a detach.
    ViewType* GetViewType() const { return m_ViewType; }
    // The configured view types; the index is the view type's index.
    const std::vector<std::unique_ptr<ViewType>>& ViewTypes() const { return m_ViewTypes; }
    // The attached character's motor; null when none is attached or it is gone.
    CharacterLocomotion* AttachedCharacter() const;

    // Follows `character` (null: lets go). A character other than the one attached so far
    // deactivates the current view type first, so the next SetViewType starts afresh. The view
    // types attach in order, then the character hears "OnCharacterAttachLookSource" with the
    // controller as its look source.
    void AttachCharacter(CharacterLocomotion* character);
    // Deactivates and clears the current view type, if there is one.
    void ResetViewType();
    // Makes the configured view type of exactly this class current. Null, or the current class,
    // does nothing; a class that is not configured is logged and changes nothing. The new view
    // starts with the character's heading as yaw and the old view's pitch, and the character hears
    // "OnPerspectiveChanged" (true for the first-person view). Needs an attached character.
    void SetViewType(const std::type_info* type);
    template <typename T>
    void SetViewType()
    {
        SetViewType(&typeid(T));
    }
    // Turns the camera by the yaw and pitch changes (degrees; positive pitch looks down) and the
    // look delta, then places it: rotation first, since the placement runs along the new axes.
    // Nothing without a current view type.
    void Move(float deltaYaw, float deltaPitch, engine::Vector2 lookDelta);

    // ILookSource: the camera's scene object, position and forward direction (the current view
    // type's; without one, the camera's own).
    engine::SceneObject& SceneObject() const override;
    engine::Vector3 GetLookPosition() const override;
    engine::Vector3 GetLookDirection() const override;

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    engine::Camera* m_Camera = nullptr;
    std::vector<std::unique_ptr<ViewType>> m_ViewTypes;
    engine::WeakHandle<CharacterLocomotion> m_CharacterLocomotion;
    std::unordered_map<std::type_index, int> m_ViewTypeMap;
    ViewType* m_ViewType = nullptr;
};

} // namespace chase
