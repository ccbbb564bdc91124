/*
 * Keeps ThirdPerson's placement and fields but orbits the spine, found again at each skin change.
 */
#include "src/camera/Ragdoll.h"

#include "engine/assets/FieldList.h"

namespace chase::Controller::Camera {

void Ragdoll::Describe(engine::FieldList<Ragdoll>& fields) { fields.Inherit<ThirdPerson>(); }

engine::Transform* Ragdoll::GetCharacterAnchor() { return BoneOrVisual(engine::HumanBone::Spine); }

void Ragdoll::OnCharacterSkinChanged(CharacterSkin* skin)
{
    ThirdPerson::OnCharacterSkinChanged(skin);
    // The inherited handler sets no anchor, so without this the old one would stay.
    SetCharacterAnchor(GetCharacterAnchor());
}

} // namespace chase::Controller::Camera
