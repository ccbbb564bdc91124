/*
 * Turns a set of body proportions into a tree of scene objects, one per humanoid bone. The
 * settings first become a table of rows with local offsets and mesh sizes; one pass over the table
 * then creates each bone under its parent, attaches its mesh description and hands it to the
 * caller's hook. The animation controller sits on the skin's root object and is bound last,
 * because it finds the bones by name.
 */
#include "engine/animation/HumanoidSkinBuilder.h"

#include "engine/animation/AnimationController.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

namespace engine {

namespace {

// One row of the bone table. Rows are initialised by position, so swapping two neighbouring
// vectors, such as Size and Center, would compile and quietly misshape the bone.
struct BoneLayout {
    HumanBone Role;
    HumanBone Parent; // Count for the skin's root
    Vector3 Position; // local, relative to the parent bone
    BodyShape Shape;
    Vector3 Size;
    Vector3 Center;
    Color Tint;
};

} // namespace

// Works in local offsets throughout: changing one length moves everything further down that limb,
// while hipsHeight is summed from the leg lengths so that the soles stay on the ground.
SceneObject* HumanoidSkinBuilder::Build(const HumanoidSkinSettings& s, std::string name, Transform* parent,
                                        const BoneHook& boneHook)
{
    const float legLength = s.UpperLegLength + s.LowerLegLength;
    // With the defaults, 0.08 + 0.88 + 0.09 = 1.05. The hip joints sit 0.09 lower at 0.96, the
    // knees at 0.52 and the ankles at 0.08, which is the foot's height, so the soles touch 0.
    const float hipsHeight = s.FootHeight + legLength + s.PelvisHeight * 0.5f;
    const float leg = s.LimbThickness;
    const float arm = s.LimbThickness * 0.8f;
    const float halfHips = s.HipWidth * 0.5f;
    const float halfShoulders = s.ShoulderWidth * 0.5f;
    // Count is one past the last role, so it can't clash with a real parent; it is also no valid
    // index into made, hence the test before the lookup below.
    constexpr HumanBone Root = HumanBone::Count;

    // Parents before children; limbs hang from their joint, so their meshes sit below the bone.
    const BoneLayout bones[] = {
        {HumanBone::Hips, Root, {0, hipsHeight, 0}, BodyShape::Box, {s.TorsoWidth, s.PelvisHeight, s.TorsoDepth},
         {}, s.LegColor},
        {HumanBone::Spine, HumanBone::Hips, {0, s.PelvisHeight * 0.5f, 0}, BodyShape::Box,
         {s.TorsoWidth * 0.92f, s.SpineLength, s.TorsoDepth * 0.9f}, {0, s.SpineLength * 0.5f, 0}, s.TorsoColor},
        {HumanBone::Chest, HumanBone::Spine, {0, s.SpineLength, 0}, BodyShape::Box,
         {s.TorsoWidth, s.ChestLength, s.TorsoDepth}, {0, s.ChestLength * 0.5f, 0}, s.TorsoColor},
        {HumanBone::Neck, HumanBone::Chest, {0, s.ChestLength, 0}, BodyShape::Capsule,
         {arm, s.NeckLength + arm, 0}, {0, s.NeckLength * 0.5f, 0}, s.SkinColor},
        {HumanBone::Head, HumanBone::Neck, {0, s.NeckLength, 0}, BodyShape::Sphere, {s.HeadSize, 0, 0},
         {0, s.HeadSize * 0.5f, 0}, s.SkinColor},
        {HumanBone::LeftUpperArm, HumanBone::Chest, {-halfShoulders, s.ChestLength - arm * 0.5f, 0},
         BodyShape::Capsule, {arm, s.UpperArmLength + arm, 0}, {0, -s.UpperArmLength * 0.5f, 0}, s.TorsoColor},
        {HumanBone::LeftLowerArm, HumanBone::LeftUpperArm, {0, -s.UpperArmLength, 0}, BodyShape::Capsule,
         {arm * 0.9f, s.LowerArmLength + arm, 0}, {0, -s.LowerArmLength * 0.5f, 0}, s.SkinColor},
        {HumanBone::LeftHand, HumanBone::LeftLowerArm, {0, -s.LowerArmLength, 0}, BodyShape::Sphere,
         {s.HandSize, 0, 0}, {0, -s.HandSize * 0.5f, 0}, s.SkinColor},
        {HumanBone::RightUpperArm, HumanBone::Chest, {halfShoulders, s.ChestLength - arm * 0.5f, 0},
         BodyShape::Capsule, {arm, s.UpperArmLength + arm, 0}, {0, -s.UpperArmLength * 0.5f, 0}, s.TorsoColor},
        {HumanBone::RightLowerArm, HumanBone::RightUpperArm, {0, -s.UpperArmLength, 0}, BodyShape::Capsule,
         {arm * 0.9f, s.LowerArmLength + arm, 0}, {0, -s.LowerArmLength * 0.5f, 0}, s.SkinColor},
        {HumanBone::RightHand, HumanBone::RightLowerArm, {0, -s.LowerArmLength, 0}, BodyShape::Sphere,
         {s.HandSize, 0, 0}, {0, -s.HandSize * 0.5f, 0}, s.SkinColor},
        {HumanBone::LeftUpperLeg, HumanBone::Hips, {-halfHips, -s.PelvisHeight * 0.5f, 0}, BodyShape::Capsule,
         {leg, s.UpperLegLength + leg, 0}, {0, -s.UpperLegLength * 0.5f, 0}, s.LegColor},
        {HumanBone::LeftLowerLeg, HumanBone::LeftUpperLeg, {0, -s.UpperLegLength, 0}, BodyShape::Capsule,
         {leg * 0.9f, s.LowerLegLength + leg * 0.9f, 0}, {0, -s.LowerLegLength * 0.5f, 0}, s.LegColor},
        {HumanBone::LeftFoot, HumanBone::LeftLowerLeg, {0, -s.LowerLegLength, 0}, BodyShape::Box,
         {leg, s.FootHeight, s.FootLength}, {0, -s.FootHeight * 0.5f, s.FootLength * 0.25f}, s.FootColor},
        {HumanBone::RightUpperLeg, HumanBone::Hips, {halfHips, -s.PelvisHeight * 0.5f, 0}, BodyShape::Capsule,
         {leg, s.UpperLegLength + leg, 0}, {0, -s.UpperLegLength * 0.5f, 0}, s.LegColor},
        {HumanBone::RightLowerLeg, HumanBone::RightUpperLeg, {0, -s.UpperLegLength, 0}, BodyShape::Capsule,
         {leg * 0.9f, s.LowerLegLength + leg * 0.9f, 0}, {0, -s.LowerLegLength * 0.5f, 0}, s.LegColor},
        {HumanBone::RightFoot, HumanBone::RightLowerLeg, {0, -s.LowerLegLength, 0}, BodyShape::Box,
         {leg, s.FootHeight, s.FootLength}, {0, -s.FootHeight * 0.5f, s.FootLength * 0.25f}, s.FootColor},
    };

    SceneObject* skin = nullptr;
    AnimationController* controller = nullptr;
    {
        // All bones and their parts exist before any creation hook of the skin runs.
        World::HookHold hold(World::Current());
        skin = SceneObject::Create(std::move(name), parent);
        controller = skin->AddComponent<AnimationController>();
        // Indexed by role, not by table row; an entry stays null until its bone has been created.
        Transform* made[HumanBoneCount] = {};
        for (const BoneLayout& layout : bones) {
            // A row placed before its parent's row would read a null entry here and lose its place
            // in the hierarchy.
            Transform* under = layout.Parent == Root ? &skin->GetTransform() : made[static_cast<int>(layout.Parent)];
            SceneObject* bone = SceneObject::Create(std::string(HumanBoneName(layout.Role)), under);
            bone->GetTransform().SetLocalPosition(layout.Position);
            made[static_cast<int>(layout.Role)] = &bone->GetTransform();
            const BodyPart* part = bone->AddComponent<BodyPart>(layout.Shape, layout.Size, layout.Center, layout.Tint);
            // At this point the bone's ancestors exist with their parts, but its children don't
            // yet.
            if (boneHook.IsBound()) {
                boneHook(*bone, layout.Role, *part);
            }
        }
        // Needs the finished tree: the positions set in the loop are what gets recorded as the
        // rest pose.
        controller->Rebind();
    }
    return skin;
}

} // namespace engine
