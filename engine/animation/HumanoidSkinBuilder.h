#pragma once

#include "engine/animation/BodyPart.h"
#include "engine/math/Color.h"
#include "engine/animation/HumanBone.h"
#include "engine/core/Callback.h"

#include <string>

namespace engine {

class SceneObject;
class Transform;

// Proportions (metres) and colours of a procedural humanoid skin. Skins differ only in these.
struct HumanoidSkinSettings {
    float FootHeight = 0.08f;      // ankle above the ground
    float FootLength = 0.24f;
    float UpperLegLength = 0.44f;  // hip joint to knee
    float LowerLegLength = 0.44f;  // knee to ankle
    float HipWidth = 0.18f;        // between the two hip joints
    float PelvisHeight = 0.18f;    // hips box; the hip joints sit at its bottom
    float SpineLength = 0.2f;
    float ChestLength = 0.28f;
    float TorsoWidth = 0.34f;
    float TorsoDepth = 0.2f;
    float NeckLength = 0.08f;
    float HeadSize = 0.23f;        // head diameter
    float ShoulderWidth = 0.4f;    // between the shoulder joints
    float UpperArmLength = 0.28f;
    float LowerArmLength = 0.26f;
    float HandSize = 0.09f;
    float LimbThickness = 0.11f;   // leg diameter; arms are 80% of it

    Color SkinColor{0.93f, 0.76f, 0.62f, 1.0f};
    Color TorsoColor{0.2f, 0.45f, 0.85f, 1.0f};
    Color LegColor{0.15f, 0.17f, 0.25f, 1.0f};
    Color FootColor{0.1f, 0.1f, 0.1f, 1.0f};
};

// Builds the bone hierarchy of a humanoid skin out of scene objects:
//
//     <name> (AnimationController)
//       Hips
//         Spine / Chest / Neck / Head
//                 Chest / LeftUpperArm / LeftLowerArm / LeftHand   (and the right arm)
//         LeftUpperLeg / LeftLowerLeg / LeftFoot                    (and the right leg)
//
// Each bone carries a BodyPart. The skin's origin is on the ground between the feet, facing +z;
// at rest the limbs hang straight down (legs straight, ankles FootHeight above the ground).
//
// Physics is not made here: the caller's bone hook runs for every bone right after its BodyPart
// was added (the hierarchy's creation hooks wait until the whole skin is built), which is where
// the ragdoll's colliders and bodies are added, sized from the BodyPart.
class HumanoidSkinBuilder {
public:
    using BoneHook = Callback<void(SceneObject& bone, HumanBone role, const BodyPart& part)>;

    // Makes the skin under `parent` (a root when null); it is bound and humanoid on return.
    static SceneObject* Build(const HumanoidSkinSettings& settings, std::string name, Transform* parent = nullptr,
                              const BoneHook& boneHook = {});
};

} // namespace engine
