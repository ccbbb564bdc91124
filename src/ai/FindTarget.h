#pragma once

#include "engine/behavior/Condition.h"
#include "engine/behavior/SharedVariable.h"
#include "engine/core/Notification.h"
#include "engine/core/Object.h"

namespace chase {

class BaseCharacter;
class PlayerCharacter;

// "FindTarget": chooses and switches an enemy bot's chase target, and writes the target's scene
// object to m_Target for the other tasks of the tree.
//
// When it starts it picks the nearest living survivor other than the bot (never the one it had,
// unless that is the only one). Each tick, with dt the frame's delta:
//   - no target in m_Target: Failure, nothing counted;
//   - chasing the player: after m_PlayerFollowTime seconds of chase (added up over every period
//     on the player) a new target, which is the player again only if no one else is left;
//   - chasing another: a dead target is replaced at once; every m_SwitchToPlayerTime seconds
//     since the last change, if the player is nearer than m_SwitchToPlayerDistance, a draw of
//     the engine's generator switches to the player with probability m_SwitchToPlayerChance;
//   - otherwise Success. It never reports Running.
// Neither switch checks that the player is alive or a survivor: trees guard that with
// IsPlayerAlive where it matters.
class FindTarget final : public engine::Condition {
public:
    // Every change of an enemy's target (the bot, the new target), for tooling that watches a
    // match (the headless trace).
    using TargetListener = engine::Notification<BaseCharacter&, BaseCharacter*>;
    static TargetListener& TargetChanged() { return s_TargetChanged; }

    void BindFields(engine::FieldBinder& fields) override;

    // Picks the nearest living survivor other than the bot, leaving out the current target when
    // there is anyone else; with no one, the target stays as it is.
    void FindNewTarget();
    // m_Target = the character's scene object, the current target = character, the switch
    // counter = 0.
    void SetTarget(BaseCharacter* character);
    // The current target is the local player's character.
    bool IsTargetPlayer() const;
    // The player is nearer to the bot than m_SwitchToPlayerDistance; false with no player.
    bool IsPlayerInRadius() const;

    BaseCharacter* CurrentTarget() const;
    float PlayerFollowCounter() const { return m_PlayerFollowCounter; }
    float SwitchToPlayerCounter() const { return m_SwitchToPlayerCounter; }

protected:
    void OnAwake() override;
    void OnStart() override;
    engine::TaskStatus OnUpdate() override;

private:
    // Output: the chosen target's scene object.
    engine::SharedSceneObject m_Target;
    // Seconds of chasing the player before looking for someone else.
    engine::SharedFloat m_PlayerFollowTime{10.0f};
    // Metres: the player must be nearer than this for a switch.
    engine::SharedFloat m_SwitchToPlayerDistance{10.0f};
    // Seconds between two switch attempts.
    engine::SharedFloat m_SwitchToPlayerTime{5.0f};
    // Probability of switching at an attempt, 0..1.
    engine::SharedFloat m_SwitchToPlayerChance{0.5f};

    float m_PlayerFollowCounter = 0.0f;
    float m_SwitchToPlayerCounter = 0.0f;
    engine::WeakHandle<BaseCharacter> m_Character;
    engine::WeakHandle<BaseCharacter> m_CurrentTarget;
    engine::WeakHandle<PlayerCharacter> m_Player;

    static inline TargetListener s_TargetChanged;
};

} // namespace chase
