#pragma once

#include "src/camera/ViewType.h"

namespace chase::Controller::Camera {

// The camera at the character's eyes. The eye point is taken from the head bone once, when a
// skin is put on, and kept in the character's frame, so the view does not bob with the animated
// head. Looking down slides the camera by up to m_LookDownOffset (in the camera's frame), so the
// player sees the ground in front of the feet rather than the inside of the chest; a sphere cast
// from the head pulls the camera back where a wall is closer than the near plane.
class FirstPerson : public ViewType {
public:
    static void Describe(engine::FieldList<FirstPerson>& fields);

    // The base's steps; a character that wears its skin already has its eye point taken now.
    void AttachCharacter(CharacterLocomotion* characterLocomotion) override;
    // The head bone of a humanoid skin; the visual root when the character has no animator yet.
    engine::Transform* GetCharacterAnchor() override;
    // Takes the new skin's head (or the skin itself) and remembers where it is in the
    // character's frame.
    void OnCharacterSkinChanged(CharacterSkin* skin) override;
    engine::Vector3 Move() override;

    // The eye point in the character's frame (m), as taken at the last skin change.
    engine::Vector3 OriginalAnchorPosition() const { return m_OriginalAnchorPosition; }

    // 3x^2 - 2x^3 with x clamped to [0, 1].
    static float SmoothStep(float x);

private:
    // m_OriginalAnchorPosition = the anchor's world position in the frame of the motor.
    void TakeOriginalAnchorPosition();

    engine::Vector3 m_LookDownOffset;
    engine::Vector3 m_OriginalAnchorPosition;
};

} // namespace chase::Controller::Camera
