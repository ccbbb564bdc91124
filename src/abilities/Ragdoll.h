#pragma once

#include "src/abilities/Ability.h"
#include "src/core/ScheduledEvent.h"

#include "engine/core/Object.h"
#include "engine/math/Vector3.h"

#include <vector>

namespace engine {
class Collider;
class PhysicsBody;
} // namespace engine

namespace chase {

class CharacterSkin;

// Turns a dying character into a limp physical body. On death the skin's bone bodies stop
// following the animation and are simulated, each thrown with the death force; the character's
// own colliders go off and its body turns kinematic, so the bones carry the character. A revive
// undoes all of it, and every new skin starts animated with its bone colliders off.
//
// A limp body whose bones have all fallen asleep is laid to rest: nothing in the game can wake
// it again (its bones meet no character and no other body, and the map stays where it is), so
// its bones turn kinematic where they lie and their colliders go off, as in the animated state
// but in the pose of the fall. It costs the simulation nothing from then on.
//
//     animated (inactive) -> death -> active, limp after m_StartDelay -> asleep -> at rest
//     any of them -> revive -> animated
class Ragdoll : public Ability {
public:
    static void Describe(engine::FieldList<Ragdoll>& fields);

    Ragdoll() = default;

    // Limp (true) or animated (false). Limp: the animation controller off, the motor's input
    // cleared, every bone body simulated and, when `force` is not zero, given `force` (N, over one
    // physics step) at the world point `position`; the bone colliders on, the motor's colliders
    // off, the motor's body kinematic. Animated is the reverse, without a force.
    void EnableRagdoll(bool enable, engine::Vector3 force, engine::Vector3 position);

    // Listener of "OnCharacterDeath": stores the death and starts the ability, unless it does not
    // start on death or is active already.
    void OnDeath(engine::Vector3 position, engine::Vector3 force);
    // Listener of "OnCharacterRevive": stops the ability.
    void OnCharacterRevive();
    // Listener of "OnCharacterSkinChanged": takes the new skin's bodies and colliders and puts it
    // in the animated state.
    void OnSkinChanged(CharacterSkin* skin);

    // The limp body after m_StartDelay (at once, in this call, with no delay).
    void OnAbilityStarted() override;
    void OnAbilityStopped() override;
    // Lays the limp body to rest once every bone sleeps.
    void UpdateAbility() override;
    void OnInitialize() override;
    void OnDeinitialize() override;

    // The death force as stored by the last death, already multiplied (N), and its point (m).
    engine::Vector3 Force() const { return m_Force; }
    engine::Vector3 Position() const { return m_Position; }
    // How many bone bodies and colliders the current skin gave.
    int RigidbodyCount() const { return static_cast<int>(m_Rigidbodies.size()); }
    int ColliderCount() const { return static_cast<int>(m_Colliders.size()); }
    // Laid to rest: limp, every bone kinematic where it fell asleep, the bone colliders off.
    bool IsAtRest() const { return m_AtRest; }

private:
    // The scheduled step of OnAbilityStarted.
    void EnableStoredRagdoll();
    // Whether the limp body can be laid to rest: every bone it still has is asleep.
    bool AllBonesAsleep() const;
    void LayToRest();

    // Set on the character template.
    bool m_StartOnDeath = true;
    float m_StartDelay = 0.0f;         // s
    float m_DeathForceMultiplier = 3.0f;

    // The current skin's bones; a skin may go back to the pool or be destroyed before the
    // character, so they are held as handles.
    std::vector<engine::WeakHandle<engine::PhysicsBody>> m_Rigidbodies;
    std::vector<engine::WeakHandle<engine::Collider>> m_Colliders;
    // The motor's body, on the character's scene object.
    engine::PhysicsBody* m_MainRigidobdy = nullptr;
    engine::Vector3 m_Force;
    engine::Vector3 m_Position;
    // The pending switch to the limp body while m_StartDelay runs; none otherwise.
    ScheduledEvent m_EnableEvent;
    // Limp and simulated (between the switch and the rest), and at rest.
    bool m_Limp = false;
    bool m_AtRest = false;
};

} // namespace chase
