#include "src/characters/HumanoidSkin.h"

#include "src/camera/ThirdPersonObject.h"
#include "src/game/LayerManager.h"

#include "engine/animation/BodyPart.h"
#include "engine/assets/FieldList.h"
#include "engine/core/SceneObject.h"
#include "engine/math/Mathf.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/MeshRenderer.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace chase {

namespace {

// A renderer's shape and full extents for a body part (whose capsules and spheres leave unused
// sizes at zero, which a renderer does not take).
void DrawPart(engine::MeshRenderer& renderer, const engine::BodyPart& part)
{
    const engine::Vector3& size = part.Size();
    switch (part.Shape()) {
    case engine::BodyShape::Box:
        renderer.SetShape(engine::PrimitiveShape::Box);
        renderer.SetSize(size);
        break;
    case engine::BodyShape::Capsule:
        renderer.SetShape(engine::PrimitiveShape::Capsule);
        renderer.SetSize({size.x, size.y, size.x});
        break;
    case engine::BodyShape::Sphere:
        renderer.SetShape(engine::PrimitiveShape::Sphere);
        renderer.SetSize({size.x, size.x, size.x});
        break;
    }
    renderer.SetCenter(part.Center());
    renderer.SetColor(part.GetColor());
}

using engine::HumanBone;
using engine::JointType;
namespace Mathf = engine::Mathf;
constexpr float Pi = Mathf::Pi;

constexpr float Cube(float x) { return x * x * x; }

// Light bodies with tiny inertia next to heavy ones make a jittery chain.
constexpr float MinimumBoneMass = 1.0f; // kg
// A limp body settles within a few seconds and then sleeps: it loses most of its spin each second,
// grips the floor instead of sliding and rolling on it, and falls asleep below speeds a chain of
// joints never quite leaves while it rests.
constexpr float BoneDrag = 0.05f;        // share of the velocity lost per second
constexpr float BoneAngularDrag = 0.85f; // share of the spin lost per second
constexpr float BoneFriction = 1.0f;
constexpr float BoneSleepLinearSpeed = 1.6f;  // m/s
constexpr float BoneSleepAngularSpeed = 2.5f; // rad/s
// Gap kept between bone colliders that are not joined, at rest (m).
constexpr float RestClearance = 0.01f;

// How a bone takes part in the ragdoll: its own body and collider, and the joint to the body
// above it. Limits are in degrees, in the bone's frame at rest (x right, y up, z forward): a
// positive turn about x takes a hanging limb backwards. Cone-twist joints twist about Axis and
// swing about SwingAxis (Swing1) and across it (Swing2); a cone tilted forwards from the limb
// lets it swing further forwards than back.
struct RagdollBone {
    bool HasBody = true;
    bool HasCollider = true;
    JointType Type = JointType::ConeTwist;
    engine::Vector3 Axis = engine::Vector3::Up();
    engine::Vector3 SwingAxis = engine::Vector3::Right();
    engine::JointLimits Limits;
};

// Down, turned forwards by `degrees`.
engine::Vector3 DownTiltedForward(float degrees)
{
    const float radians = degrees * Mathf::Deg2Rad;
    return {0.0f, -std::cos(radians), std::sin(radians)};
}

// A bone without a body of its own, carried by the body above it.
RagdollBone Rider(bool hasCollider)
{
    RagdollBone bone;
    bone.HasBody = false;
    bone.HasCollider = hasCollider;
    return bone;
}

RagdollBone RagdollBoneOf(HumanBone role)
{
    switch (role) {
    case HumanBone::Hips:
        return {};
    case HumanBone::Spine:
        return {.Limits = {.Low = -15.0f, .High = 15.0f, .Swing1 = 30.0f, .Swing2 = 20.0f}};
    case HumanBone::Chest:
        return {.Limits = {.Low = -15.0f, .High = 15.0f, .Swing1 = 25.0f, .Swing2 = 15.0f}};
    case HumanBone::Neck: // carries the head: it turns at the base of the neck
        return {.HasCollider = false, .Limits = {.Low = -50.0f, .High = 50.0f, .Swing1 = 45.0f, .Swing2 = 30.0f}};
    case HumanBone::Head: // rides on the neck's body
        return Rider(true);
    case HumanBone::LeftUpperArm:
    case HumanBone::RightUpperArm: // forwards 110, backwards 50, out 80
        return {.Axis = DownTiltedForward(30.0f),
                .Limits = {.Low = -45.0f, .High = 45.0f, .Swing1 = 80.0f, .Swing2 = 80.0f}};
    case HumanBone::LeftLowerArm:
    case HumanBone::RightLowerArm: // the elbow bends forwards only
        return {.Type = JointType::Hinge, .Axis = engine::Vector3::Right(), .Limits = {.Low = -140.0f, .High = 0.0f}};
    case HumanBone::LeftHand:
    case HumanBone::RightHand: // rides on the forearm, whose collider covers it
        return Rider(false);
    case HumanBone::LeftUpperLeg:
    case HumanBone::RightUpperLeg: // forwards 90, backwards 20, out 35
        return {.Axis = DownTiltedForward(35.0f),
                .Limits = {.Low = -20.0f, .High = 20.0f, .Swing1 = 55.0f, .Swing2 = 35.0f}};
    case HumanBone::LeftLowerLeg:
    case HumanBone::RightLowerLeg: // the knee bends backwards only
        return {.Type = JointType::Hinge, .Axis = engine::Vector3::Right(), .Limits = {.Low = 0.0f, .High = 140.0f}};
    case HumanBone::LeftFoot:
    case HumanBone::RightFoot: // toes up 20, down 45
        return {.Type = JointType::Hinge, .Axis = engine::Vector3::Right(), .Limits = {.Low = -20.0f, .High = 45.0f}};
    case HumanBone::Count:
        break;
    }
    return {};
}

engine::PhysicsBody* NearestBodyAbove(const engine::SceneObject& bone)
{
    for (const engine::Transform* at = bone.GetTransform().Parent(); at != nullptr; at = at->Parent()) {
        if (auto* body = at->GetSceneObject().GetComponent<engine::PhysicsBody>()) {
            return body;
        }
    }
    return nullptr;
}

} // namespace

void HumanoidSkin::Describe(engine::FieldList<HumanoidSkin>& fields)
{
    fields.Add("m_FootHeight", &HumanoidSkin::m_FootHeight);
    fields.Add("m_FootLength", &HumanoidSkin::m_FootLength);
    fields.Add("m_UpperLegLength", &HumanoidSkin::m_UpperLegLength);
    fields.Add("m_LowerLegLength", &HumanoidSkin::m_LowerLegLength);
    fields.Add("m_HipWidth", &HumanoidSkin::m_HipWidth);
    fields.Add("m_PelvisHeight", &HumanoidSkin::m_PelvisHeight);
    fields.Add("m_SpineLength", &HumanoidSkin::m_SpineLength);
    fields.Add("m_ChestLength", &HumanoidSkin::m_ChestLength);
    fields.Add("m_TorsoWidth", &HumanoidSkin::m_TorsoWidth);
    fields.Add("m_TorsoDepth", &HumanoidSkin::m_TorsoDepth);
    fields.Add("m_NeckLength", &HumanoidSkin::m_NeckLength);
    fields.Add("m_HeadSize", &HumanoidSkin::m_HeadSize);
    fields.Add("m_ShoulderWidth", &HumanoidSkin::m_ShoulderWidth);
    fields.Add("m_UpperArmLength", &HumanoidSkin::m_UpperArmLength);
    fields.Add("m_LowerArmLength", &HumanoidSkin::m_LowerArmLength);
    fields.Add("m_HandSize", &HumanoidSkin::m_HandSize);
    fields.Add("m_LimbThickness", &HumanoidSkin::m_LimbThickness);
    fields.Add("m_SkinColor", &HumanoidSkin::m_SkinColor);
    fields.Add("m_TorsoColor", &HumanoidSkin::m_TorsoColor);
    fields.Add("m_LegColor", &HumanoidSkin::m_LegColor);
    fields.Add("m_FootColor", &HumanoidSkin::m_FootColor);
    fields.Add("m_HideInFirstPerson", &HumanoidSkin::m_HideInFirstPerson);
}

engine::HumanoidSkinSettings HumanoidSkin::Settings() const
{
    engine::HumanoidSkinSettings settings;
    settings.FootHeight = m_FootHeight;
    settings.FootLength = m_FootLength;
    settings.UpperLegLength = m_UpperLegLength;
    settings.LowerLegLength = m_LowerLegLength;
    settings.HipWidth = m_HipWidth;
    settings.PelvisHeight = m_PelvisHeight;
    settings.SpineLength = m_SpineLength;
    settings.ChestLength = m_ChestLength;
    settings.TorsoWidth = m_TorsoWidth;
    settings.TorsoDepth = m_TorsoDepth;
    settings.NeckLength = m_NeckLength;
    settings.HeadSize = m_HeadSize;
    settings.ShoulderWidth = m_ShoulderWidth;
    settings.UpperArmLength = m_UpperArmLength;
    settings.LowerArmLength = m_LowerArmLength;
    settings.HandSize = m_HandSize;
    settings.LimbThickness = m_LimbThickness;
    settings.SkinColor = m_SkinColor;
    settings.TorsoColor = m_TorsoColor;
    settings.LegColor = m_LegColor;
    settings.FootColor = m_FootColor;
    return settings;
}

void HumanoidSkin::OnCreate()
{
    // Ragdoll bones never push a character's capsule, whatever their state, and the bones of one
    // ragdoll meet each other and the map but not another ragdoll's: a pile of bodies may
    // overlap, and costs no pairs of limbs of different bodies (rules of the layers, set once per
    // skin rather than once per bone).
    engine::Physics::IgnoreLayerCollision(LayerManager::IgnoreRaycastLayer, LayerManager::CharacterLayer, true);
    engine::Physics::IgnoreLayerCollisionBetweenHierarchies(LayerManager::IgnoreRaycastLayer,
                                                           LayerManager::IgnoreRaycastLayer, true);
    using BoneHook = engine::HumanoidSkinBuilder::BoneHook;
    m_Body = engine::HumanoidSkinBuilder::Build(Settings(), BodyName, &GetTransform(),
                                                BoneHook::Bind<&HumanoidSkin::OnBoneBuilt>(this));
}

void HumanoidSkin::OnBoneBuilt(engine::SceneObject& bone, engine::HumanBone role, const engine::BodyPart& part)
{
    // The mesh hangs from the bone on an object of its own, so that hiding it in first person
    // leaves the bone, its ragdoll part and the bones below it alone.
    engine::SceneObject* mesh = engine::SceneObject::Create(bone.Name() + MeshSuffix, &bone.GetTransform());
    if (engine::MeshRenderer* renderer = mesh->AddComponent<engine::MeshRenderer>()) {
        DrawPart(*renderer, part);
    }
    if (m_HideInFirstPerson) {
        mesh->AddComponent<ThirdPersonObject>();
    }
    AddRagdollPart(bone, role, part);
}

void HumanoidSkin::AddRagdollPart(engine::SceneObject& bone, engine::HumanBone role, const engine::BodyPart& part)
{
    bone.SetLayer(LayerManager::IgnoreRaycastLayer);
    const RagdollBone spec = RagdollBoneOf(role);
    const float volume = spec.HasCollider ? AddRagdollCollider(bone, role, part) : 0.0f;
    if (!spec.HasBody) {
        return;
    }
    constexpr float BodyDensity = 1000.0f; // kg / m^3, about water's
    // A body without a collider of its own carries the collider of the bone it holds (the neck
    // holds the head); its mass is that bone's.
    const float carried = role == engine::HumanBone::Neck ? Pi * Cube(m_HeadSize) / 6.0f : 0.0f;
    auto* body = bone.AddComponent<engine::PhysicsBody>();
    body->SetIsKinematic(true);
    body->SetMass(std::max(MinimumBoneMass, (volume + carried) * BodyDensity));
    body->SetDrag(BoneDrag);
    body->SetAngularDrag(BoneAngularDrag);
    body->SetFriction(BoneFriction);
    body->SetSleepThresholds(BoneSleepLinearSpeed, BoneSleepAngularSpeed);

    // The hips are the ragdoll's root; every other body hangs from the nearest body above it, at
    // its own origin.
    engine::PhysicsBody* parentBody = NearestBodyAbove(bone);
    if (role == engine::HumanBone::Hips || parentBody == nullptr) {
        return;
    }
    auto* joint = bone.AddComponent<engine::Joint>();
    joint->SetType(spec.Type);
    joint->SetAxis(spec.Axis);
    joint->SetSwingAxis(spec.SwingAxis);
    joint->SetLimits(spec.Limits);
    joint->SetConnectedBody(parentBody);
}

float HumanoidSkin::AddRagdollCollider(engine::SceneObject& bone, engine::HumanBone role, const engine::BodyPart& part) const
{
    const engine::Vector3& size = part.Size();
    switch (part.Shape()) {
    case engine::BodyShape::Box: {
        // A foot rests on a rounded sole: a flat box on the floor rocks from corner to corner.
        if (role == engine::HumanBone::LeftFoot || role == engine::HumanBone::RightFoot) {
            auto* sole = bone.AddComponent<engine::CapsuleCollider>();
            sole->SetDirection(engine::CapsuleCollider::Axis::Z);
            sole->SetCenter(part.Center());
            sole->SetRadius(size.y * 0.5f);
            sole->SetHeight(size.z);
            return Pi * size.y * size.y * 0.25f * size.z;
        }
        engine::Vector3 box = size;
        // The trunk below the chest is narrowed where it would touch the hanging arms, which are
        // not joined to it: bodies that overlap at rest push each other apart for ever.
        if (role == engine::HumanBone::Hips || role == engine::HumanBone::Spine) {
            const float armInside = m_ShoulderWidth * 0.5f - ArmThickness() * 0.5f;
            box.x = std::min(box.x, 2.0f * (armInside - RestClearance));
        }
        auto* collider = bone.AddComponent<engine::BoxCollider>();
        collider->SetCenter(part.Center());
        collider->SetSize(box);
        return box.x * box.y * box.z;
    }
    case engine::BodyShape::Capsule: {
        float height = std::max(size.y, size.x);
        engine::Vector3 center = part.Center();
        // The forearm's capsule reaches over the hand, which rides on it.
        if (role == engine::HumanBone::LeftLowerArm || role == engine::HumanBone::RightLowerArm) {
            height += m_HandSize;
            center.y -= m_HandSize * 0.5f;
        }
        auto* collider = bone.AddComponent<engine::CapsuleCollider>();
        collider->SetCenter(center);
        collider->SetRadius(size.x * 0.5f);
        collider->SetHeight(height);
        return Pi * size.x * size.x * 0.25f * height;
    }
    case engine::BodyShape::Sphere: {
        auto* collider = bone.AddComponent<engine::SphereCollider>();
        collider->SetCenter(part.Center());
        collider->SetRadius(size.x * 0.5f);
        return Pi * Cube(size.x) / 6.0f;
    }
    }
    return 0.0f;
}

} // namespace chase
