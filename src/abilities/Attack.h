#pragma once

#include "src/abilities/DetectObjectBase.h"
#include "src/characters/BaseCharacter.h"
#include "src/game/LayerManager.h"

#include <cstdint>
#include <vector>

namespace engine {
class Collider;
}

namespace chase {

// A hunter's reach: while a survivor is inside the sphere of m_AttackDistance around the
// character's feet the ability may start, and starting it kills that survivor through its health
// (the death names the attack as its cause and this character as the killer). Only a hunter
// attacks, and only while the match is in play, as with the touch kill; on a character without
// authority (not the server) the detection works and the start kills nobody.
class Attack : public DetectObjectBase {
public:
    static void Describe(engine::FieldList<Attack>& fields);

    Attack() = default;

    // Overlap of the sphere with m_OverlapMask into the buffer, at most m_MaxOverlapCount
    // colliders, in the order the query returns them: the first whose character (on the
    // collider's object or its nearest ancestor with one) is another, non-enemy character becomes
    // m_TargetCharacter. False when there is none (the earlier target is kept). Allocates nothing.
    bool CheckForTarget();
    // The victim found by the last successful detection (null when none was found yet, or it
    // is gone).
    BaseCharacter* TargetCharacter() const { return m_TargetCharacter.Get(); }
    // The collider buffer (m_MaxOverlapCount entries).
    int OverlapCapacity() const { return static_cast<int>(m_OverlapColliders.size()); }

    // False while active, for a character that is not a hunter, or while no match is in play;
    // otherwise whether a target is in reach.
    bool CanStartAbility() override;
    // Kills the target: its Health.Die at the target's position, with the force pointing away
    // from this character, as long as the distance between them.
    void OnAbilityStarted() override;
    // Makes the buffer.
    void OnInitialize() override;

private:
    // This character is a hunter and the current match is in play.
    bool MayAttack() const;

    float m_AttackDistance = 5.0f; // m
    std::int32_t m_OverlapMask = 1 << LayerManager::CharacterLayer;
    std::int32_t m_MaxOverlapCount = 10;
    std::vector<engine::Collider*> m_OverlapColliders;
    engine::WeakHandle<BaseCharacter> m_TargetCharacter;
};

} // namespace chase
