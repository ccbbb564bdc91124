/*
 * Lets a hunter kill a survivor by touch, by two routes that both end in Catch on the hunter's
 * component. Normally the hunter's OnContactBegin finds a living, unprotected survivor. A contact
 * that began during the revive grace was passed over there, so the survivor's OnStep watches for
 * the grace to end and then looks for a hunter already touching it.
 */
#include "src/characters/EnemyCollider.h"

#include "src/characters/BaseCharacter.h"
#include "src/characters/Health.h"
#include "src/game/GameManager.h"
#include "src/game/GameMatch.h"
#include "src/game/LayerManager.h"
#include "src/ui/AudioClipSet.h"
#include "src/ui/AudioManager.h"

#include "engine/assets/FieldList.h"
#include "engine/audio/AudioSource.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/ContactDispatch.h"
#include "engine/physics/Physics.h"

#include <algorithm>
#include <array>

namespace chase {

void EnemyCollider::Describe(engine::FieldList<EnemyCollider>& fields)
{
    fields.Add("m_KillSounds", &EnemyCollider::m_KillSounds);
    fields.Add("m_AudioSource", &EnemyCollider::m_AudioSource);
}

void EnemyCollider::OnCreate()
{
    m_Character = GetComponent<BaseCharacter>();
    // The first kill plays one of these from inside the physics step's contact callback.
    if (m_KillSounds != nullptr) {
        m_KillSounds->Preload();
    }
}

void EnemyCollider::OnContactBegin(engine::Collider& other)
{
    if (m_Character == nullptr || !m_Character->IsEnemy) {
        return;
    }
    if (BaseCharacter* victim = FindLivingSurvivor(other)) {
        Catch(*victim);
    }
}

// Runs on the hunter, so the position, direction, killer and sound are the hunter's. The victim
// must have a Health: both callers have checked that. Outside an active match a touch does
// nothing.
void EnemyCollider::Catch(BaseCharacter& victim)
{
    const GameManager* manager = GameManager::Instance();
    const GameMatch* match = manager != nullptr ? manager->CurrentMatch() : nullptr;
    if (match == nullptr || !match->IsActive()) {
        return;
    }
    const engine::Transform& transform = GetTransform();
    // Up and forward have equal weight: an upright hunter throws the body 45 degrees upwards, with
    // a strength of about 1.41 * KillForce.
    const engine::Vector3 force = (engine::Vector3::Up() + transform.Forward()) * KillForce;
    {
        // The braces end the killer's scope as soon as Die returns, before the sound is played.
        const Health::KillerScope killer(DeathCause::Touch, m_Character);
        victim.Health->Die(transform.Position(), force);
    }
    if (AudioManager* audio = AudioManager::Instance()) {
        audio->PlayAudioClipSet(m_AudioSource, m_KillSounds.get());
    }
}

void EnemyCollider::OnStep()
{
    if (m_Character == nullptr || m_Character->IsEnemy || m_Character->Health == nullptr) {
        // Forgotten here, so that a hunter who becomes a survivor later does not start with a
        // stale grace that seems to have just ended.
        m_WasProtected = false;
        return;
    }
    const bool isProtected = m_Character->Health->IsProtected();
    // True for the one step in which the grace ends; the state is stored after this test, so the
    // next step no longer sees a change.
    if (m_WasProtected && !isProtected && m_Character->Health->IsAlive()) {
        CatchByTouchingHunter();
    }
    m_WasProtected = isProtected;
}

void EnemyCollider::CatchByTouchingHunter()
{
    const auto* capsule = GetComponent<engine::CapsuleCollider>();
    if (capsule == nullptr) {
        return;
    }
    // The capsule in the world, grown by the gap within which bodies count as touching.
    const engine::Transform& transform = capsule->GetTransform();
    const float radius = capsule->Radius() + engine::ContactDispatch::ContactOffset;
    // Distance from the middle to the centre of each round end: height 1.8 and radius 0.3 give
    // 0.6. It uses the radius without the gap, so the capsule grows by the gap on all sides; a
    // capsule lower than it is wide gives 0, a sphere.
    const float half = std::max(capsule->Height() * 0.5f - capsule->Radius(), 0.0f);
    const engine::Vector3 center = transform.TransformPoint(capsule->Center());
    const engine::Vector3 bottom = center - transform.Up() * half;
    const engine::Vector3 top = center + transform.Up() * half;
    std::array<engine::Collider*, 8> found{};
    const int count = engine::Physics::OverlapCapsule(bottom, top, radius, found,
                                                      static_cast<std::uint32_t>(LayerManager::SolidObjectLayers()),
                                                      engine::QueryTriggerInteraction::Ignore);
    for (int i = 0; i < count; ++i) {
        BaseCharacter* hunter = found[static_cast<std::size_t>(i)]->GetSceneObject().GetComponentInParent<BaseCharacter>();
        // Passes over map geometry (no character above it), the survivor's own colliders and other
        // survivors.
        if (hunter == nullptr || hunter == m_Character || !hunter->IsEnemy) {
            continue;
        }
        if (auto* touch = hunter->GetComponent<EnemyCollider>()) {
            touch->Catch(*m_Character);
            // One hunter is enough; going on could catch the same survivor twice.
            return;
        }
    }
}

BaseCharacter* EnemyCollider::FindLivingSurvivor(const engine::Collider& other)
{
    // Searches upwards from the collider, which may sit on a child of the character.
    BaseCharacter* character = other.GetSceneObject().GetComponentInParent<BaseCharacter>();
    if (character == nullptr || character->IsEnemy) {
        return nullptr;
    }
    // A survivor in its revive grace is not caught.
    if (character->Health == nullptr || !character->Health->IsAlive() || character->Health->IsProtected()) {
        return nullptr;
    }
    return character;
}

} // namespace chase
