#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/Vector3.h"
#include "engine/navigation/NavMeshPath.h"

namespace engine {
class NavMesh;
}

namespace chase {

class BaseCharacter;
class GameMatch;

// Plays the local player in headless runs the way a person would: through the named inputs
// ("Horizontal", "Vertical", "Mouse X", "Mouse Y", "Run", "Jump") of the engine's scripted input device, never by moving
// the character; it runs whenever it walks. While the match is active and the player lives:
//   - as a survivor it keeps away from the hunters: it walks to one of the map's waypoints and
//     spawn points at least 3 m off, the one with the best lead over the hunter that could get
//     there first plus half the nearest hunter's distance from it, and keeps that place until it
//     is reached or a hunter would get there first (checked every FleeInterval);
//   - as an enemy it chases the nearest living survivor along the navigation mesh.
// Paths are planned every ReplanInterval; on a path that jumps a gap (a jump-across link) it
// presses "Jump" at the link's start. Otherwise, and when it has nothing to do, the sticks rest.
//
// The stick is given in the frame the player's movement type reads it in: the look source's
// heading when the character has one, the world otherwise. Nothing is allocated per frame once
// the path's buffer has grown.
class Autopilot : public engine::Component {
public:
    // Seconds between two path plans, and between two choices of where to flee.
    static constexpr float ReplanInterval = 0.25f;
    static constexpr float FleeInterval = 1.0f;
    // Camera turns (degrees a frame): the share of the way to the run's heading taken each frame,
    // the most a frame turns, and the pan while standing.
    static constexpr float LookFollow = 0.08f;
    static constexpr float MaxLookTurn = 6.0f;
    static constexpr float LookPan = 0.5f;

    std::string_view TypeName() const override { return "Autopilot"; }

    // Where it is heading now (m); meaningful while HasGoal.
    const engine::Vector3& Goal() const { return m_Goal; }
    bool HasGoal() const { return m_HasGoal; }

protected:
    void OnUpdate() override;
    void OnDisable() override;

private:
    // Chooses the goal for this frame; false when there is none (the sticks rest).
    bool ChooseGoal(const GameMatch& match, const BaseCharacter& player);
    bool ChooseFleeGoal(const GameMatch& match, const BaseCharacter& player);
    bool ChooseChaseGoal(const GameMatch& match, const BaseCharacter& player);
    // The world direction to walk in along the planned path; zero when there is none. Sets
    // jump when the next stretch is a jump-across link that starts here.
    engine::Vector3 Steer(const engine::Vector3& position, bool& jump);
    // Whether `start` -> `end` is one of the mesh's links and `position` is beyond its start.
    static bool PastLinkStart(const engine::NavMesh* mesh, const engine::Vector3& start, const engine::Vector3& end,
                              const engine::Vector3& position);
    void SetStick(const BaseCharacter& player, const engine::Vector3& direction);
    // Turns the camera through "Mouse X" and "Mouse Y": behind the run, its pitch swaying.
    void SetLook(const BaseCharacter& player, const engine::Vector3& direction);
    void Release();

    engine::Vector3 m_Goal;
    bool m_HasGoal = false;
    float m_SinceReplan = ReplanInterval;
    float m_SinceFlee = FleeInterval;
    engine::NavMeshPath m_Path;
    // The chased survivor (enemy side).
    engine::WeakHandle<const BaseCharacter> m_Quarry;
    // The jump button was pressed last frame: released now, so each press is one edge.
    bool m_JumpHeld = false;
    bool m_SticksSet = false;
    bool m_LookSet = false;
};

} // namespace chase
