#pragma once

#include "engine/core/Component.h"

#include <memory>

namespace engine {
class AudioSource;
class Collider;
template <typename T>
class FieldList;
} // namespace engine

namespace chase {

class AudioClipSet;
class BaseCharacter;

// The touch kill: an enemy kills a living survivor as soon as the enemy's body collides with it
// (a physics collision, not a trigger overlap), while the running match is active. The victim
// dies at this component's world position, thrown up and along the enemy's facing with a force
// of 100 x (up + forward) (about 141 for a level forward), and a kill sound plays.
//
// Sits on the character's scene object, which owns the body and its collider, so it hears every
// contact of the body. Touches by survivors, between enemies, on colliders that belong to no
// character, on dead survivors, on survivors in their revive grace (Health::IsProtected), and
// while no match is active kill nobody. A survivor whose grace ends while a hunter still touches
// it is caught then: contacts are heard only as they begin, so the survivor's own component looks
// for hunters touching its capsule in the step the grace runs out.
class EnemyCollider : public engine::Component {
public:
    static void Describe(engine::FieldList<EnemyCollider>& fields);

    // Strength of the throw (N per unit of direction).
    static constexpr float KillForce = 100.0f;

protected:
    void OnCreate() override;
    void OnContactBegin(engine::Collider& other) override;
    void OnStep() override;

private:
    // Kills `victim` as a touch of this enemy (match active, victim a living unprotected survivor).
    void Catch(BaseCharacter& victim);
    // The grace just ended: the first hunter whose body touches this survivor's capsule catches it.
    void CatchByTouchingHunter();

    // The character the other collider belongs to (its scene object or the nearest parent with
    // one), if it is a living survivor outside its revive grace.
    static BaseCharacter* FindLivingSurvivor(const engine::Collider& other);

    std::shared_ptr<AudioClipSet> m_KillSounds;
    engine::AudioSource* m_AudioSource = nullptr;
    BaseCharacter* m_Character = nullptr;
    // This survivor was in its revive grace at the previous step.
    bool m_WasProtected = false;
};

} // namespace chase
