#pragma once

#include "engine/animation/HumanBone.h"
#include "engine/animation/HumanoidSkinBuilder.h"
#include "engine/core/Component.h"

namespace engine {
class BodyPart;
class SceneObject;
template <typename T>
class FieldList;
} // namespace engine

namespace chase {

// The body of a procedural skin: when created, it builds a humanoid skeleton under its own scene
// object (a child "Body" with the animation controller, then the bones, each with its BodyPart
// and a child "<bone>Mesh" whose MeshRenderer draws it), sized and coloured by the fields below.
// The meshes hide while their character is seen in first person (ThirdPersonObject). Skins
// differ only in these values. A pooled skin is built once, when the pool makes it.
//
// On a skin template's root, before the CharacterSkin.
class HumanoidSkin : public engine::Component {
public:
    static void Describe(engine::FieldList<HumanoidSkin>& fields);

    // The name of the object that carries the controller, under this component's object.
    static constexpr const char* BodyName = "Body";
    // Appended to a bone's name for the object that carries its mesh.
    static constexpr const char* MeshSuffix = "Mesh";

    // Proportions (m) and colours of the body, as configured.
    engine::HumanoidSkinSettings Settings() const;
    // The object built, with the controller; null before creation.
    engine::SceneObject* Body() const { return m_Body.Get(); }

protected:
    void OnCreate() override;

private:
    // The builder's hook for each bone: the part's mesh is drawn by a MeshRenderer of the same
    // shape, size, centre and colour, and the bone gets its ragdoll body (AddRagdollPart).
    void OnBoneBuilt(engine::SceneObject& bone, engine::HumanBone role, const engine::BodyPart& part);
    // The bone's part of the ragdoll: a kinematic body with a collider of the part's shape, joined
    // to the body above it within human limits. Hands and the head ride on the forearm's and the
    // neck's bodies, since small bodies with little inertia make a jittery chain. While the skin
    // is animated the bones carry the bodies along; they are on the ignore-raycast layer, which
    // touches no character and no query, so they change nothing until a ragdoll makes them
    // dynamic (and a kinematic body never meets static geometry).
    void AddRagdollPart(engine::SceneObject& bone, engine::HumanBone role, const engine::BodyPart& part);
    // The bone's collider, fitted so that bones not joined to each other do not touch at rest;
    // returns its volume (m^3).
    float AddRagdollCollider(engine::SceneObject& bone, engine::HumanBone role, const engine::BodyPart& part) const;
    // Diameter of the arms (m), as the skin builder makes them.
    float ArmThickness() const { return m_LimbThickness * 0.8f; }

    static constexpr engine::HumanoidSkinSettings Defaults{};

    // Proportions (m) and colours, one field per value of engine::HumanoidSkinSettings.
    float m_FootHeight = Defaults.FootHeight;
    float m_FootLength = Defaults.FootLength;
    float m_UpperLegLength = Defaults.UpperLegLength;
    float m_LowerLegLength = Defaults.LowerLegLength;
    float m_HipWidth = Defaults.HipWidth;
    float m_PelvisHeight = Defaults.PelvisHeight;
    float m_SpineLength = Defaults.SpineLength;
    float m_ChestLength = Defaults.ChestLength;
    float m_TorsoWidth = Defaults.TorsoWidth;
    float m_TorsoDepth = Defaults.TorsoDepth;
    float m_NeckLength = Defaults.NeckLength;
    float m_HeadSize = Defaults.HeadSize;
    float m_ShoulderWidth = Defaults.ShoulderWidth;
    float m_UpperArmLength = Defaults.UpperArmLength;
    float m_LowerArmLength = Defaults.LowerArmLength;
    float m_HandSize = Defaults.HandSize;
    float m_LimbThickness = Defaults.LimbThickness;
    engine::Color m_SkinColor = Defaults.SkinColor;
    engine::Color m_TorsoColor = Defaults.TorsoColor;
    engine::Color m_LegColor = Defaults.LegColor;
    engine::Color m_FootColor = Defaults.FootColor;
    // The meshes hide while the wearer is seen in first person.
    bool m_HideInFirstPerson = true;

    engine::WeakHandle<engine::SceneObject> m_Body;
};

} // namespace chase
