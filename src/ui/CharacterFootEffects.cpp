/*
 * Turns the up and down motion of two foot bones into step sounds, and the end of a fall into a
 * landing sound. A skin change picks the bones and, the first time, fills the per-foot tables;
 * each physics step then refreshes the cached transforms, prefetches them and compares both feet's
 * heights with the previous ones. The cached pointers hold only for the revisions they were taken
 * at, so KeepFeetTransforms has to run before they are read.
 */
#include "src/ui/CharacterFootEffects.h"

#include "src/abilities/CharacterAbilities.h"
#include "src/abilities/Fall.h"
#include "src/abilities/HeightChange.h"
#include "src/abilities/SpeedChange.h"
#include "src/characters/BaseCharacter.h"
#include "src/characters/CharacterSkin.h"
#include "src/characters/Health.h"
#include "src/core/EventHandler.h"
#include "src/game/CharacterEvents.h"
#include "src/locomotion/CharacterLocomotion.h"
#include "src/ui/AudioClipSet.h"
#include "src/ui/AudioManager.h"

#include "engine/animation/AnimationController.h"
#include "engine/assets/FieldList.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"

#include <algorithm>

namespace chase {

namespace {

using engine::Callback;

// The least squared length of the motor's input that counts as being asked to move.
constexpr float MinimumSqrInput = 0.001f;

// The first humanoid skeleton on the character or below it: the skin's.
engine::AnimationController* FindHumanoidController(const engine::SceneObject& character)
{
    std::vector<engine::AnimationController*> controllers;
    character.GetComponentsInChildren(controllers);
    const auto humanoid = std::ranges::find_if(controllers, [](const engine::AnimationController* controller) {
        return controller->IsHuman();
    });
    return humanoid != controllers.end() ? *humanoid : nullptr;
}

} // namespace

engine::Transform* CharacterFootEffects::Foot::Transform() const
{
    engine::SceneObject* bone = m_Transform.Get();
    return bone != nullptr ? &bone->GetTransform() : nullptr;
}

void CharacterFootEffects::Describe(engine::FieldList<CharacterFootEffects>& fields)
{
    fields.Add("m_MoveDirectionFrameCount", &CharacterFootEffects::m_MoveDirectionFrameCount);
    fields.Add("m_AudioSource", &CharacterFootEffects::m_AudioSource);
    fields.Add("m_StepClipSet", &CharacterFootEffects::m_StepClipSet);
    fields.Add("m_LandClipSet", &CharacterFootEffects::m_LandClipSet);
    fields.Add("m_WalkSpreadDistance", &CharacterFootEffects::m_WalkSpreadDistance);
    fields.Add("m_RunSpreadDistance", &CharacterFootEffects::m_RunSpreadDistance);
    fields.Add("m_CrouchSpreadDistance", &CharacterFootEffects::m_CrouchSpreadDistance);
}

void CharacterFootEffects::OnCreate()
{
    m_CharacterLocomotion = GetComponent<chase::CharacterLocomotion>();
    m_CharacterAbilities = GetComponent<chase::CharacterAbilities>();
    m_Character = GetComponent<BaseCharacter>();
    // Steps are played from the character's update: their clips are read now, not at the first one.
    for (const std::shared_ptr<AudioClipSet>& sounds : {m_StepClipSet, m_LandClipSet}) {
        if (sounds != nullptr) {
            sounds->Preload();
        }
    }
    // Both listeners are keyed on the character's own scene object, so they hear only its skins
    // and abilities; OnDestroy has to build the same key, event and callback to remove them.
    EventHandler::Subscribe(
        &GetSceneObject(), CharacterEvents::OnCharacterSkinChanged,
        Callback<void(CharacterSkin*)>::Bind<&CharacterFootEffects::OnCharacterSkinChanged>(this));
    EventHandler::Subscribe(
        &GetSceneObject(), CharacterEvents::OnCharacterAbilityActive,
        Callback<void(Ability*, bool)>::Bind<&CharacterFootEffects::OnCharacterAbilityActive>(this));
}

void CharacterFootEffects::OnDestroy()
{
    EventHandler::Unsubscribe(
        &GetSceneObject(), CharacterEvents::OnCharacterSkinChanged,
        Callback<void(CharacterSkin*)>::Bind<&CharacterFootEffects::OnCharacterSkinChanged>(this));
    EventHandler::Unsubscribe(
        &GetSceneObject(), CharacterEvents::OnCharacterAbilityActive,
        Callback<void(Ability*, bool)>::Bind<&CharacterFootEffects::OnCharacterAbilityActive>(this));
}

void CharacterFootEffects::OnCharacterSkinChanged(CharacterSkin* /*skin*/) { PrepareVerticalOffsetLists(); }

void CharacterFootEffects::PrepareVerticalOffsetLists()
{
    const engine::AnimationController* controller = FindHumanoidController(GetSceneObject());
    engine::Transform* left = controller != nullptr ? controller->GetBoneTransform(engine::HumanBone::LeftFoot) : nullptr;
    engine::Transform* right =
        controller != nullptr ? controller->GetBoneTransform(engine::HumanBone::RightFoot) : nullptr;
    // One foot is not enough, since steps alternate: if either bone is missing, both feet are
    // dropped.
    if (left == nullptr || right == nullptr) {
        m_Feet.clear();
        m_FeetKeptAtDestruction = ~std::uint64_t{0};
        SetEnabled(false);
        return;
    }
    m_Feet = {Foot{&left->GetSceneObject()}, Foot{&right->GetSceneObject()}};
    // The cache may still hold the old skin's bones although neither revision has moved, so the
    // stored one is set to all ones to make KeepFeetTransforms rebuild at its next call.
    m_FeetKeptAtDestruction = ~std::uint64_t{0};
    if (m_VerticalOffset.size() == 2) {
        return; // tables, counters and the enabled state stay as they were
    }
    m_VerticalOffset.resize(2);
    m_LastVerticalOffset.resize(2);
    if (m_UpCount.size() != 2) {
        m_UpCount.resize(2);
        m_DownCount.resize(2);
    }
    // The current heights become the baseline; with 0 instead, a foot below the origin would count
    // as moving down at the first step.
    for (std::size_t i = 0; i < m_Feet.size(); ++i) {
        const float y = VerticalOffset(*m_Feet[i].Transform());
        m_VerticalOffset[i] = y;
        m_LastVerticalOffset[i] = y;
        m_UpCount[i] = 0;
    }
    SetEnabled(true);
}

// The height is taken in the character's own space, so a climb, a drop or a tilt of the whole body
// does not count as a foot moving.
float CharacterFootEffects::VerticalOffset(const engine::Transform& foot) const
{
    return GetTransform().InverseTransformPoint(foot.Position()).y;
}

void CharacterFootEffects::KeepFeetTransforms()
{
    // Either revision alone is not enough: a destruction can empty a handle, while a new parent
    // changes the chain above a foot without destroying anything.
    if (m_FeetKeptAtDestruction == engine::SceneObject::DestructionRevision() &&
        m_FeetKeptAtHierarchy == engine::Transform::HierarchyRevision()) {
        return;
    }
    m_FeetKeptAtDestruction = engine::SceneObject::DestructionRevision();
    m_FeetKeptAtHierarchy = engine::Transform::HierarchyRevision();
    m_FetchedCount = 0;
    for (std::size_t i = 0; i < m_FootTransforms.size(); ++i) {
        engine::Transform* foot = i < m_Feet.size() ? m_Feet[i].Transform() : nullptr;
        m_FootTransforms[i] = foot;
        // Up to the root, or to what the other foot brought already.
        for (const engine::Transform* at = foot; at != nullptr && m_FetchedCount < MaxFetched; at = at->Parent()) {
            const auto fetched = m_Fetched.begin() + static_cast<std::ptrdiff_t>(m_FetchedCount);
            // If the left foot brings foot, shin, thigh, hips and root, the right one adds its
            // foot, shin and thigh and stops at the hips: 8 entries. Past MaxFetched the remaining
            // ancestors are merely not prefetched; the foot pointer is stored before the walk.
            if (std::find(m_Fetched.begin(), fetched, at) != fetched) {
                break;
            }
            m_Fetched[m_FetchedCount++] = at;
        }
    }
}

void CharacterFootEffects::OnStep()
{
    if (m_CharacterLocomotion == nullptr || m_Feet.empty() || m_Character == nullptr) {
        return;
    }
    KeepFeetTransforms();
    // A prefetch is only a hint and cannot fault; two go out per transform, 64 bytes apart, to
    // reach past the first cache line.
    for (std::size_t i = 0; i < m_FetchedCount; ++i) {
        const auto* memory = reinterpret_cast<const char*>(m_Fetched[i]);
        __builtin_prefetch(memory);
        __builtin_prefetch(memory + 64);
    }
    const bool alive = m_Character->Health != nullptr && m_Character->Health->IsAlive();
    // A squared length of 0.001 is an input of about 0.032. While a condition fails the feet are
    // not compared, so the last heights and counts wait unchanged for the next moving step.
    if (m_CharacterLocomotion->IsGrounded() && m_CharacterLocomotion->InputVector().SqrMagnitude() >= MinimumSqrInput &&
        alive) {
        DetectBodyStep();
    }
}

void CharacterFootEffects::DetectBodyStep()
{
    KeepFeetTransforms();
    for (std::size_t i = 0; i < std::min(m_Feet.size(), m_FootTransforms.size()); ++i) {
        const engine::Transform* foot = m_FootTransforms[i];
        if (foot == nullptr) {
            continue; // the skin went away; the next skin brings new feet
        }
        const float y = VerticalOffset(*foot);
        // With the default 7, a foot's first eight downward steps raise its count to 8 and the
        // ninth sounds. Upward steps neither count nor reset, so the downward ones need not be
        // consecutive. The foot that sounded last goes on counting in silence until the other foot
        // sounds and clears both counts.
        if (y < m_LastVerticalOffset[i]) {
            if (m_DownCount[i] > m_MoveDirectionFrameCount && foot != m_LastFootDown) {
                FootStep(m_StepClipSet.get());
                m_LastFootDown = foot;
                std::fill_n(m_DownCount.begin(), m_UpCount.size(), 0);
            } else {
                ++m_DownCount[i];
            }
        }
        m_LastVerticalOffset[i] = y;
    }
}

void CharacterFootEffects::FootStep(const AudioClipSet* clipSet)
{
    // The last matching check wins: with SpeedChange and HeightChange both active, the default 30
    // is replaced by 10. Landing sounds get their reach the same way.
    float distance = m_WalkSpreadDistance;
    if (m_CharacterAbilities != nullptr && m_CharacterAbilities->IsAbilityActive<SpeedChange>()) {
        distance = m_RunSpreadDistance;
    }
    if (m_CharacterAbilities != nullptr && m_CharacterAbilities->IsAbilityActive<HeightChange>()) {
        distance = m_CrouchSpreadDistance;
    }
    if (m_AudioSource != nullptr) {
        m_AudioSource->SetMaxDistance(distance);
    }
    if (AudioManager* audio = AudioManager::Instance()) {
        audio->PlayAudioClipSet(m_AudioSource, clipSet);
    }
}

void CharacterFootEffects::OnCharacterAbilityActive(Ability* ability, bool isStart)
{
    // The cast also yields null for a null ability, so only the end of an actual Fall passes.
    if (!isStart && dynamic_cast<const Fall*>(ability) != nullptr) {
        FootStep(m_LandClipSet.get()); // the fall ended: the character landed
    }
}

void CharacterFootEffects::OnCharacterLand() { FootStep(m_LandClipSet.get()); }

} // namespace chase
