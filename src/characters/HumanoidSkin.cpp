#include "src/characters/HumanoidSkin.h"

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
    // Ragdoll bones never push a character's capsule, whatever their state (a rule of the layers,
    // set once per skin rather than once per bone).
    engine::Physics::IgnoreLayerCollision(LayerManager::IgnoreRaycastLayer, LayerManager::CharacterLayer, true);
    using BoneHook = engine::HumanoidSkinBuilder::BoneHook;
    m_Body = engine::HumanoidSkinBuilder::Build(Settings(), BodyName, &GetTransform(),
                                                BoneHook::Bind<&HumanoidSkin::OnBoneBuilt>(this));
}

void HumanoidSkin::OnBoneBuilt(engine::SceneObject& bone, engine::HumanBone role, const engine::BodyPart& part)
{
    if (engine::MeshRenderer* renderer = bone.AddComponent<engine::MeshRenderer>()) {
        DrawPart(*renderer, part);
    }
    AddRagdollPart(bone, role, part);
}

void HumanoidSkin::AddRagdollPart(engine::SceneObject& bone, engine::HumanBone role, const engine::BodyPart& part)
{
    bone.SetLayer(LayerManager::IgnoreRaycastLayer);

    constexpr float BodyDensity = 1000.0f; // kg / m^3, about water's
    const engine::Vector3& size = part.Size();
    float volume = 0.0f;
    switch (part.Shape()) {
    case engine::BodyShape::Box: {
        auto* box = bone.AddComponent<engine::BoxCollider>();
        box->SetCenter(part.Center());
        box->SetSize(size);
        volume = size.x * size.y * size.z;
        break;
    }
    case engine::BodyShape::Capsule: {
        auto* capsule = bone.AddComponent<engine::CapsuleCollider>();
        capsule->SetCenter(part.Center());
        capsule->SetRadius(size.x * 0.5f);
        capsule->SetHeight(std::max(size.y, size.x));
        volume = engine::Mathf::Pi * size.x * size.x * 0.25f * std::max(size.y, size.x);
        break;
    }
    case engine::BodyShape::Sphere: {
        auto* sphere = bone.AddComponent<engine::SphereCollider>();
        sphere->SetCenter(part.Center());
        sphere->SetRadius(size.x * 0.5f);
        volume = engine::Mathf::Pi * size.x * size.x * size.x / 6.0f;
        break;
    }
    }
    auto* body = bone.AddComponent<engine::PhysicsBody>();
    body->SetIsKinematic(true);
    body->SetMass(std::max(0.5f, volume * BodyDensity));

    // The hips are the ragdoll's root; every other bone hangs from its parent at its own origin.
    const engine::Transform* parent = bone.GetTransform().Parent();
    engine::PhysicsBody* parentBody = parent != nullptr ? parent->GetSceneObject().GetComponent<engine::PhysicsBody>() : nullptr;
    if (role != engine::HumanBone::Hips && parentBody != nullptr) {
        auto* joint = bone.AddComponent<engine::Joint>();
        joint->SetType(engine::JointType::ConeTwist);
        joint->SetConnectedBody(parentBody);
    }
}

} // namespace chase
