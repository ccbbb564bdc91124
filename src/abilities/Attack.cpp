/*
 * Looks for a victim near the character and kills it when the ability starts. CanStartAbility
 * tests the cheap conditions first and then runs the overlap query, which leaves its find in
 * m_TargetCharacter; OnAbilityStarted picks the victim up from there. The detection therefore has
 * to come before the start, which is the order CharacterAbilities::TryStartAbility keeps.
 */
#include "src/abilities/Attack.h"

#include "src/characters/BaseCharacter.h"
#include "src/characters/Health.h"
#include "src/game/GameManager.h"
#include "src/game/GameMatch.h"
#include "src/locomotion/CharacterLocomotion.h"
#include "src/network/INetworkCharacter.h"
#include "src/network/INetworkPhysicsObject.h"

#include "engine/assets/FieldList.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"

#include <span>

namespace chase {

void Attack::Describe(engine::FieldList<Attack>& fields)
{
    fields.Inherit<Ability>();
    fields.Add("m_AttackDistance", &Attack::m_AttackDistance);
    fields.Add("m_OverlapMask", &Attack::m_OverlapMask);
    fields.Add("m_MaxOverlapCount", &Attack::m_MaxOverlapCount);
}

void Attack::OnInitialize()
{
    DetectObjectBase::OnInitialize();
    // Checked before the cast below: -1 as std::size_t would be a huge count and the assign would
    // throw.
    if (m_MaxOverlapCount < 0) {
        engine::Log::Error("Attack on '{}': m_MaxOverlapCount {} is negative; the attack sees nothing",
                           m_SceneObject->Name(), m_MaxOverlapCount);
        m_MaxOverlapCount = 0;
    }
    m_OverlapColliders.assign(static_cast<std::size_t>(m_MaxOverlapCount), nullptr);
}

bool Attack::CanStartAbility()
{
    if (IsActive() || !MayAttack()) {
        return false;
    }
    return CheckForTarget();
}

bool Attack::MayAttack() const
{
    if (m_Character == nullptr || !m_Character->IsEnemy) {
        return false;
    }
    const GameManager* manager = GameManager::Instance();
    const GameMatch* match = manager != nullptr ? manager->CurrentMatch() : nullptr;
    return match != nullptr && match->IsActive();
}

bool Attack::CheckForTarget()
{
    if (m_NetworkPhysicsObject == nullptr) {
        return false;
    }
    const int count = m_NetworkPhysicsObject->OverlapSphere(m_CharacterLocomotion->Position(), m_AttackDistance,
                                                            std::span(m_OverlapColliders), m_OverlapMask);
    for (int i = 0; i < count; ++i) {
        const engine::Collider* collider = m_OverlapColliders[static_cast<std::size_t>(i)];
        BaseCharacter* character = collider->GetSceneObject().GetComponentInParent<BaseCharacter>();
        // The sphere is centred on the character itself, so its own collider can be among the
        // results and has to be passed over.
        if (character != nullptr && character != m_Character && !character->IsEnemy) {
            m_TargetCharacter = character;
            return true;
        }
    }
    return false;
}

void Attack::OnAbilityStarted()
{
    DetectObjectBase::OnAbilityStarted();
    BaseCharacter* target = m_TargetCharacter.Get();
    const INetworkCharacter* network = m_Character != nullptr ? m_Character->NetworkCharacter : nullptr;
    // The target is held weakly and may be gone since the detection, so it is tested again here,
    // together with the server's authority over deaths.
    if (target == nullptr || network == nullptr || !network->IsServer() || target->IsEnemy || target->Health == nullptr) {
        return;
    }
    const engine::Vector3 position = target->GetTransform().Position();
    // Not normalised: from an attacker at (0, 0, 0) to a target at (3, 0, 4) the force is (3, 0,
    // 4), of length 5.
    const engine::Vector3 force = position - m_Character->GetTransform().Position();
    // A named local, so that the scope lasts until Die has returned; an unnamed temporary would
    // end before the call.
    const Health::KillerScope killer(DeathCause::Attack, m_Character);
    target->Health->Die(position, force);
}

} // namespace chase
