/*
 * Keeps a table of typed parameters addressed by name hash, binds the skeleton under its object to
 * the human bone roles, and drives a locomotion cycle from both. Setters, getters and trigger
 * calls go through Lookup, which checks the kind and logs a given id's failure once. Rebind finds
 * the bones, records or restores their rest poses, decides whether the skeleton is humanoid and
 * clears the parameter values; OnCreate runs it unless it has already run. Each OnUpdate then
 * evaluates the cycle, but only for a humanoid skeleton, using bone transforms cached by
 * CheckBones.
 */
#include "engine/animation/AnimationController.h"

#include "engine/animation/AnimationEventReceiver.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"

#include <algorithm>
#include <cassert>

namespace engine {

namespace {

std::string_view KindName(AnimationParameterKind kind)
{
    switch (kind) {
    case AnimationParameterKind::Float: return "float";
    case AnimationParameterKind::Int: return "integer";
    case AnimationParameterKind::Bool: return "bool";
    case AnimationParameterKind::Trigger: return "trigger";
    }
    // Reached only by a value outside the four enumerators; the switch has no default.
    return "?";
}

// Depth first, in sibling order, inactive objects included (pooled skins bind while inactive).
Transform* FindDescendant(const Transform& under, std::string_view name)
{
    for (int i = 0; i < under.ChildCount(); ++i) {
        Transform* child = under.GetChild(i);
        if (child->GetSceneObject().Name() == name) {
            return child;
        }
        // A child's whole subtree is searched before its next sibling, so with duplicate names the
        // first in that order wins, even if a later sibling of the child matches at a shallower
        // depth.
        if (Transform* found = FindDescendant(*child, name)) {
            return found;
        }
    }
    return nullptr;
}

struct ChainLink {
    HumanBone Child;
    HumanBone Parent;
};

// Limb bones are posed relative to their direct parent, so the chains must be direct.
constexpr ChainLink RequiredChains[] = {
    {HumanBone::LeftUpperLeg, HumanBone::Hips},       {HumanBone::LeftLowerLeg, HumanBone::LeftUpperLeg},
    {HumanBone::LeftFoot, HumanBone::LeftLowerLeg},   {HumanBone::RightUpperLeg, HumanBone::Hips},
    {HumanBone::RightLowerLeg, HumanBone::RightUpperLeg}, {HumanBone::RightFoot, HumanBone::RightLowerLeg},
    {HumanBone::LeftLowerArm, HumanBone::LeftUpperArm},   {HumanBone::LeftHand, HumanBone::LeftLowerArm},
    {HumanBone::RightLowerArm, HumanBone::RightUpperArm}, {HumanBone::RightHand, HumanBone::RightLowerArm},
};

} // namespace

AnimationController::AnimationController()
{
    // The seven parameters the locomotion cycle uses are declared here, so they exist before any
    // caller sets a value. The reserve leaves room for nine more before either vector reallocates.
    m_Parameters.reserve(16);
    m_ParameterNames.reserve(16);
    AddParameter(LocomotionCycle::HorizontalName, AnimationParameterKind::Float);
    AddParameter(LocomotionCycle::ForwardName, AnimationParameterKind::Float);
    AddParameter(LocomotionCycle::IsMovingName, AnimationParameterKind::Bool);
    AddParameter(LocomotionCycle::IsDeadName, AnimationParameterKind::Bool);
    AddParameter(LocomotionCycle::AbilityIndexName, AnimationParameterKind::Int);
    AddParameter(LocomotionCycle::AbilityIntDataName, AnimationParameterKind::Int);
    AddParameter(LocomotionCycle::AbilityChangeName, AnimationParameterKind::Trigger);
}

// Declaring a name again with the same kind succeeds and leaves its current value alone; with
// another kind it fails and the first declaration stands. Parameters are compared by hash only, so
// two names with equal hashes count as one parameter.
bool AnimationController::AddParameter(std::string_view name, AnimationParameterKind kind)
{
    const int id = StringToHash(name);
    for (const Parameter& parameter : m_Parameters) {
        if (parameter.Id != id) {
            continue;
        }
        if (parameter.Kind != kind) {
            Log::Error("AnimationController: parameter '{}' exists as a {}; it cannot be declared again as a {}", name,
                       KindName(parameter.Kind), KindName(kind));
            return false;
        }
        return true;
    }
    Parameter parameter;
    parameter.Id = id;
    parameter.Kind = kind;
    // The two vectors grow together: a parameter and its name share an index, which Lookup relies
    // on to name a parameter in its messages.
    m_Parameters.push_back(parameter);
    m_ParameterNames.emplace_back(name);
    return true;
}

bool AnimationController::HasParameter(int id) const
{
    return std::any_of(m_Parameters.begin(), m_Parameters.end(), [id](const Parameter& p) { return p.Id == id; });
}

// Limits errors to one per id for as long as the controller lives, so a wrong call made every
// frame does not flood the log. The id alone is remembered: after a "no parameter" report, a later
// kind mismatch on the same id is silent.
void AnimationController::ReportOnce(int id, std::string_view message) const
{
    if (std::find(m_ReportedIds.begin(), m_ReportedIds.end(), id) != m_ReportedIds.end()) {
        return;
    }
    m_ReportedIds.push_back(id);
    Log::Error("{}", message);
}

// Returns the parameter only if its kind fits, otherwise reports and returns null, which setters
// treat as nothing to do and getters as zero or false. It is const so that getters can share it;
// the cast gives setters write access. The pointer goes into m_Parameters, so it must not be held
// across AddParameter, which may reallocate.
AnimationController::Parameter* AnimationController::Lookup(int id, std::string_view name,
                                                            AnimationParameterKind kind, bool acceptTrigger) const
{
    for (const Parameter& parameter : m_Parameters) {
        if (parameter.Id != id) {
            continue;
        }
        if (parameter.Kind == kind || (acceptTrigger && parameter.Kind == AnimationParameterKind::Trigger)) {
            return const_cast<Parameter*>(&parameter);
        }
        // The position in m_Parameters, from pointer subtraction, is also the position of the
        // name.
        const auto index = static_cast<std::size_t>(&parameter - m_Parameters.data());
        ReportOnce(id, fmt::format("AnimationController: parameter '{}' is a {}, not a {}", m_ParameterNames[index],
                                   KindName(parameter.Kind), KindName(kind)));
        return nullptr;
    }
    // The overloads taking an id pass an empty name, so only the number can be reported.
    if (name.empty()) {
        ReportOnce(id, fmt::format("AnimationController: no parameter with id {}", id));
    } else {
        ReportOnce(id, fmt::format("AnimationController: no parameter named '{}'", name));
    }
    return nullptr;
}

void AnimationController::SetFloat(int id, float value)
{
    if (Parameter* parameter = Lookup(id, {}, AnimationParameterKind::Float, false)) {
        parameter->FloatValue = value;
    }
}

// The name is hashed on every call; callers that set a value each frame can keep the id and use
// the overload above. The same holds for the other pairs.
void AnimationController::SetFloat(std::string_view name, float value)
{
    if (Parameter* parameter = Lookup(StringToHash(name), name, AnimationParameterKind::Float, false)) {
        parameter->FloatValue = value;
    }
}

float AnimationController::GetFloat(int id) const
{
    const Parameter* parameter = Lookup(id, {}, AnimationParameterKind::Float, false);
    return parameter != nullptr ? parameter->FloatValue : 0.0f;
}

float AnimationController::GetFloat(std::string_view name) const
{
    const Parameter* parameter = Lookup(StringToHash(name), name, AnimationParameterKind::Float, false);
    return parameter != nullptr ? parameter->FloatValue : 0.0f;
}

void AnimationController::SetBool(int id, bool value)
{
    if (Parameter* parameter = Lookup(id, {}, AnimationParameterKind::Bool, false)) {
        parameter->BoolValue = value;
    }
}

void AnimationController::SetBool(std::string_view name, bool value)
{
    if (Parameter* parameter = Lookup(StringToHash(name), name, AnimationParameterKind::Bool, false)) {
        parameter->BoolValue = value;
    }
}

bool AnimationController::GetBool(int id) const
{
    // Reading accepts a trigger as well as a bool and leaves it set; SetBool refuses triggers,
    // which change through SetTrigger, ResetTrigger and ConsumeTrigger.
    const Parameter* parameter = Lookup(id, {}, AnimationParameterKind::Bool, true);
    return parameter != nullptr && parameter->BoolValue;
}

bool AnimationController::GetBool(std::string_view name) const
{
    const Parameter* parameter = Lookup(StringToHash(name), name, AnimationParameterKind::Bool, true);
    return parameter != nullptr && parameter->BoolValue;
}

void AnimationController::SetInteger(int id, int value)
{
    if (Parameter* parameter = Lookup(id, {}, AnimationParameterKind::Int, false)) {
        parameter->IntValue = value;
    }
}

void AnimationController::SetInteger(std::string_view name, int value)
{
    if (Parameter* parameter = Lookup(StringToHash(name), name, AnimationParameterKind::Int, false)) {
        parameter->IntValue = value;
    }
}

int AnimationController::GetInteger(int id) const
{
    const Parameter* parameter = Lookup(id, {}, AnimationParameterKind::Int, false);
    return parameter != nullptr ? parameter->IntValue : 0;
}

int AnimationController::GetInteger(std::string_view name) const
{
    const Parameter* parameter = Lookup(StringToHash(name), name, AnimationParameterKind::Int, false);
    return parameter != nullptr ? parameter->IntValue : 0;
}

void AnimationController::SetTrigger(int id)
{
    if (Parameter* parameter = Lookup(id, {}, AnimationParameterKind::Trigger, false)) {
        // A trigger is kept in BoolValue and stays set until it is consumed, reset or cleared by
        // Rebind. Setting it twice before it is consumed still yields one firing.
        parameter->BoolValue = true;
    }
}

void AnimationController::SetTrigger(std::string_view name)
{
    if (Parameter* parameter = Lookup(StringToHash(name), name, AnimationParameterKind::Trigger, false)) {
        parameter->BoolValue = true;
    }
}

void AnimationController::ResetTrigger(int id)
{
    if (Parameter* parameter = Lookup(id, {}, AnimationParameterKind::Trigger, false)) {
        parameter->BoolValue = false;
    }
}

void AnimationController::ResetTrigger(std::string_view name)
{
    if (Parameter* parameter = Lookup(StringToHash(name), name, AnimationParameterKind::Trigger, false)) {
        parameter->BoolValue = false;
    }
}

// Returns true once per firing: the first call after SetTrigger clears the flag, so a second
// reader gets false.
bool AnimationController::ConsumeTrigger(int id)
{
    Parameter* parameter = Lookup(id, {}, AnimationParameterKind::Trigger, false);
    if (parameter == nullptr || !parameter->BoolValue) {
        return false;
    }
    parameter->BoolValue = false;
    return true;
}

// May be called again after the hierarchy changes, such as when a skin is swapped. Bones are
// looked up by role name below this object, and each role is handled on its own, so a partial
// change keeps the rest poses of the bones that stayed.
void AnimationController::Rebind()
{
    const Transform& root = GetTransform();
    for (int i = 0; i < HumanBoneCount; ++i) {
        const auto role = static_cast<HumanBone>(i);
        Transform* bone = FindDescendant(root, HumanBoneName(role));
        SceneObject* object = bone != nullptr ? &bone->GetSceneObject() : nullptr;
        Pose& rest = m_RestPoses[static_cast<std::size_t>(i)];
        WeakHandle<SceneObject>& known = m_Bones[static_cast<std::size_t>(i)];
        // The same object as at the last bind may be in the middle of an animation, so it is put
        // back to its recorded rest pose. Sampling it again would make the animated pose the new
        // rest.
        if (object != nullptr && known.Get() == object) {
            bone->SetLocalPosition(rest.Position);
            bone->SetLocalRotation(rest.Rotation);
        } else if (object != nullptr) {
            // A bone new to this role is taken to be at rest now, so its present local pose is
            // recorded.
            rest = Pose{bone->LocalPosition(), bone->LocalRotation()};
        } else {
            rest = Pose::Identity();
        }
        // A role with no bone stores an empty handle, so a bone that disappears for one bind and
        // returns for the next is sampled as new.
        known = WeakHandle<SceneObject>(object);
    }
    // The cached transforms must follow the new handles at once: OnUpdate refreshes them only when
    // the destruction revision moves, which a rebind alone need not cause.
    CheckBones();

    m_IsHuman = true;
    for (int i = 0; i < HumanBoneCount; ++i) {
        const auto role = static_cast<HumanBone>(i);
        // Missing optional bones are tolerated; one missing required bone makes the skeleton
        // non-humanoid.
        if (IsRequiredHumanBone(role) && m_Bones[static_cast<std::size_t>(i)].Get() == nullptr) {
            m_IsHuman = false;
        }
    }
    if (m_IsHuman) {
        for (const ChainLink& link : RequiredChains) {
            // The child's transform is dereferenced here, so a bone added to RequiredChains must
            // also be one that IsRequiredHumanBone accepts.
            if (GetBoneTransform(link.Child)->Parent() != GetBoneTransform(link.Parent)) {
                Log::Error("AnimationController on '{}': bone '{}' must be a direct child of '{}'; the skeleton is "
                           "not humanoid",
                           GetSceneObject().Name(), HumanBoneName(link.Child), HumanBoneName(link.Parent));
                m_IsHuman = false;
                break;
            }
        }
    }

    // Values are cleared but declarations stay. This comes before Bind, so the cycle starts from
    // cleared parameters, and anything set before a rebind has to be set again.
    for (Parameter& parameter : m_Parameters) {
        parameter.FloatValue = 0.0f;
        parameter.IntValue = 0;
        parameter.BoolValue = false;
    }
    // Set even when the skeleton is not humanoid, so OnCreate does not repeat a bind made earlier,
    // which would wipe parameters set since.
    m_Bound = true;
    if (m_IsHuman) {
        m_Locomotion.Bind(*this);
    } else {
        m_Locomotion.Reset();
    }
}

// Turns the weak handles into raw pointers for the per-frame work, with null for a bone that is
// gone or being destroyed. The revision stored at the end tells OnUpdate how long those pointers
// may be used.
void AnimationController::CheckBones() const
{
    for (std::size_t i = 0; i < m_Bones.size(); ++i) {
        SceneObject* object = m_Bones[i].Get();
        m_BoneTransforms[i] = object != nullptr && !object->IsDestroying() ? &object->GetTransform() : nullptr;
    }
    m_BonesCheckedAt = SceneObject::DestructionRevision();
}

const Pose& AnimationController::RestPose(HumanBone bone) const
{
    const int index = static_cast<int>(bone);
    // Checked only in builds with assertions; otherwise an out-of-range bone indexes past the
    // array.
    assert(index >= 0 && index < HumanBoneCount);
    return m_RestPoses[static_cast<std::size_t>(index)];
}

void AnimationController::RaiseEvent(std::string_view eventName)
{
    // Subscribers of EventRaised hear the event before the receivers among this object's own
    // components; children are not visited.
    EventRaised.Invoke(eventName);
    const std::vector<Component*>& components = GetSceneObject().Components();
    // By index: a receiver may add components while it runs.
    for (std::size_t i = 0; i < components.size(); ++i) {
        if (auto* receiver = dynamic_cast<AnimationEventReceiver*>(components[i])) {
            receiver->OnAnimationEvent(eventName);
        }
    }
}

void AnimationController::OnCreate()
{
    if (!m_Bound) {
        Rebind();
    }
}

void AnimationController::OnUpdate()
{
    if (!m_IsHuman) {
        return;
    }
    // The pose reads and writes every bone, each in memory of its own: all of it is asked for
    // now, so that it arrives together instead of one miss after another.
    if (m_BonesCheckedAt != SceneObject::DestructionRevision()) {
        // Done before the loop below, which would otherwise prefetch through pointers to destroyed
        // transforms.
        CheckBones();
    }
    for (const Transform* bone : m_BoneTransforms) {
        if (bone != nullptr) {
            __builtin_prefetch(bone);
            // The rotation is requested separately because it may lie in another cache line than
            // the start of the transform.
            __builtin_prefetch(&bone->LocalRotation());
        }
    }
    // And the rest poses and the cycle's own state, which span many lines of this controller.
    const auto fetch = [](const void* memory, std::size_t size) {
        // One request per 64 bytes: a block of 130 bytes gives offsets 0, 64 and 128. Prefetches
        // are hints and do not change the result.
        for (std::size_t offset = 0; offset < size; offset += 64) {
            __builtin_prefetch(static_cast<const char*>(memory) + offset);
        }
    };
    fetch(m_RestPoses.data(), sizeof m_RestPoses);
    fetch(&m_Locomotion, sizeof m_Locomotion);
    m_Locomotion.Evaluate(*this, Time::DeltaTime());
}

} // namespace engine
