#pragma once

#include "engine/animation/HumanBone.h"
#include "engine/animation/LocomotionCycle.h"
#include "engine/core/Component.h"
#include "engine/core/Notification.h"
#include "engine/core/SceneObject.h"
#include "engine/math/Pose.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class AnimationParameterKind { Float, Int, Bool, Trigger };

// The animation controller of a skin: named parameters that game code writes, a humanoid
// skeleton found by bone name, and the procedural locomotion cycle that poses the skeleton from
// the parameters every frame (see LocomotionCycle).
//
// Parameters are addressed by the hash of their name (StringToHash, computed once by the caller)
// or by the name itself. A parameter that does not exist, or is used as the wrong kind, is
// logged as an error once per parameter and otherwise ignored (reads give 0 / false). A trigger
// is a bool that stays set until the animation consumes it or ResetTrigger clears it.
//
// Call order: the controller binds its skeleton when it is created (or when Rebind is called);
// parameter writes may come at any time; the pose is updated in the per-frame hook with the
// frame's delta time, while the controller is enabled. A disabled controller leaves the bones
// where they are (the ragdoll moves them), and the next enabled update poses them again.
class AnimationController final : public Component {
public:
    // Declares the locomotion parameters (LocomotionCycle's names) with their defaults of 0.
    AnimationController();

    std::string_view TypeName() const override { return "AnimationController"; }

    // The 32-bit id of a parameter name (FNV-1a), the same value for the same text on every run.
    static constexpr int StringToHash(std::string_view name)
    {
        std::uint32_t hash = 2166136261u;
        for (const char c : name) {
            hash = (hash ^ static_cast<std::uint8_t>(c)) * 16777619u;
        }
        return static_cast<int>(hash);
    }

    // Declares a parameter with the default 0 / false. Declaring a name again with the same kind
    // does nothing; with another kind it is refused with a logged error. Returns whether the
    // parameter exists with this kind afterwards.
    bool AddParameter(std::string_view name, AnimationParameterKind kind);
    bool HasParameter(int id) const;
    int ParameterCount() const { return static_cast<int>(m_Parameters.size()); }

    void SetFloat(int id, float value);
    void SetFloat(std::string_view name, float value);
    float GetFloat(int id) const;
    float GetFloat(std::string_view name) const;
    void SetBool(int id, bool value);
    void SetBool(std::string_view name, bool value);
    // Also reads a trigger: true while it is set.
    bool GetBool(int id) const;
    bool GetBool(std::string_view name) const;
    void SetInteger(int id, int value);
    void SetInteger(std::string_view name, int value);
    int GetInteger(int id) const;
    int GetInteger(std::string_view name) const;
    void SetTrigger(int id);
    void SetTrigger(std::string_view name);
    void ResetTrigger(int id);
    void ResetTrigger(std::string_view name);
    // For the animation itself: true when the trigger was set, which clears it.
    bool ConsumeTrigger(int id);

    // Finds the bones again (by name, below this object), puts already known bones back in their
    // rest pose, records the rest pose of new ones, sets every parameter back to its default and
    // restarts the locomotion cycle.
    void Rebind();
    // True when every role but the neck was found at the last bind and the limbs are chained
    // (upper leg under hips, lower leg under upper leg, foot under lower leg, arms likewise).
    bool IsHuman() const { return m_IsHuman; }
    // The bone of the role; null when the skeleton has none (or its destruction has begun).
    Transform* GetBoneTransform(HumanBone bone) const
    {
        const auto index = static_cast<std::size_t>(bone);
        if (index >= m_BoneTransforms.size()) {
            return nullptr;
        }
        if (m_BonesCheckedAt != SceneObject::DestructionRevision()) {
            CheckBones();
        }
        return m_BoneTransforms[index];
    }
    // The bone's local pose as it was when first bound.
    const Pose& RestPose(HumanBone bone) const;

    // Raised for every animation event, before the receivers on this scene object are called.
    Notification<std::string_view> EventRaised;
    // Delivers an animation event now: EventRaised, then OnAnimationEvent of every
    // AnimationEventReceiver component on this scene object, in component order.
    void RaiseEvent(std::string_view eventName);

    LocomotionCycle& Locomotion() { return m_Locomotion; }
    const LocomotionCycle& Locomotion() const { return m_Locomotion; }

protected:
    void OnCreate() override;
    void OnUpdate() override;

private:
    // Read by id several times a frame: the names live apart (m_ParameterNames), so that a
    // lookup's scan stays within a line or two.
    struct Parameter {
        int Id = 0;
        AnimationParameterKind Kind = AnimationParameterKind::Float;
        float FloatValue = 0.0f;
        int IntValue = 0;
        bool BoolValue = false;
    };

    // The parameter of the id if it exists with an accepted kind; otherwise null after logging
    // the misuse once for that id. `name` is only for the message (empty when called by id).
    Parameter* Lookup(int id, std::string_view name, AnimationParameterKind kind, bool acceptTrigger) const;
    void ReportOnce(int id, std::string_view message) const;

    std::vector<Parameter> m_Parameters;
    std::vector<std::string> m_ParameterNames; // beside m_Parameters, for the messages
    mutable std::vector<int> m_ReportedIds;
    // Finds the transforms of the bones again from their handles.
    void CheckBones() const;

    std::array<WeakHandle<SceneObject>, HumanBoneCount> m_Bones{};
    // The bones' transforms, read every frame by the locomotion cycle: found again from the
    // handles only after some object's destruction has begun, not at every read (each read of a
    // handle and of its object's state is a cache miss of its own).
    mutable std::array<Transform*, HumanBoneCount> m_BoneTransforms{};
    mutable std::uint64_t m_BonesCheckedAt = ~std::uint64_t{0};
    std::array<Pose, HumanBoneCount> m_RestPoses{};
    bool m_Bound = false;
    bool m_IsHuman = false;
    LocomotionCycle m_Locomotion;
};

} // namespace engine
