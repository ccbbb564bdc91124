#pragma once

#include "src/camera/ThirdPerson.h"

namespace chase::Controller::Camera {

// The camera after the local player's death: the third-person orbit around the spine bone, which
// the ragdoll's physics carries, so the camera follows the falling body.
class Ragdoll : public ThirdPerson {
public:
    static void Describe(engine::FieldList<Ragdoll>& fields);

    // The spine bone of a humanoid skin; the visual root when the character has no animator yet.
    engine::Transform* GetCharacterAnchor() override;
    // Takes the new skin's spine.
    void OnCharacterSkinChanged(CharacterSkin* skin) override;
};

} // namespace chase::Controller::Camera
