#include "src/characters/EnemyCollider.h"

#include "src/characters/BaseCharacter.h"
#include "src/characters/Health.h"
#include "src/game/GameManager.h"
#include "src/game/GameMatch.h"
#include "src/ui/AudioClipSet.h"
#include "src/ui/AudioManager.h"

#include "engine/assets/FieldList.h"
#include "engine/audio/AudioSource.h"
#include "engine/physics/Collider.h"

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
    const GameManager* manager = GameManager::Instance();
    const GameMatch* match = manager != nullptr ? manager->CurrentMatch() : nullptr;
    if (match == nullptr || !match->IsActive()) {
        return;
    }
    BaseCharacter* victim = FindLivingSurvivor(other);
    if (victim == nullptr) {
        return;
    }
    const engine::Transform& transform = GetTransform();
    const engine::Vector3 force = (engine::Vector3::Up() + transform.Forward()) * KillForce;
    {
        const Health::KillerScope killer(DeathCause::Touch, m_Character);
        victim->Health->Die(transform.Position(), force);
    }
    if (AudioManager* audio = AudioManager::Instance()) {
        audio->PlayAudioClipSet(m_AudioSource, m_KillSounds.get());
    }
}

BaseCharacter* EnemyCollider::FindLivingSurvivor(const engine::Collider& other)
{
    BaseCharacter* character = other.GetSceneObject().GetComponentInParent<BaseCharacter>();
    if (character == nullptr || character->IsEnemy) {
        return nullptr;
    }
    if (character->Health == nullptr || !character->Health->IsAlive()) {
        return nullptr;
    }
    return character;
}

} // namespace chase
