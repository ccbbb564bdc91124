#pragma once

#include "src/ai/PathfindingMovement.h"

#include "engine/math/Quaternion.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

#include <cstdint>
#include <string>

namespace engine {
class NavMeshAgent;
}

namespace chase {

class Fall;
class Jump;

// Walks a bot along the path of its navigation agent. The agent plans and reports a desired
// velocity but never moves the character: its position updating and its automatic link crossing
// are switched off when the ability is initialised, and while the ability runs the agent's
// simulated position is pinned to the character after every frame (PostUpdate).
//
// Each physics step while active (UpdateAbility): on a jump link (jump-across, or a manual link
// in the area m_ManualOffMeshLinkName) the input points at the link's end and Jump starts; on a
// drop-down link the path step runs and the link is completed once the motor stands on the
// ground; otherwise the input follows the desired velocity, the heading chosen by
// m_RotationOverride. Within 0.01 m of the end the input is zero and the heading is the
// destination rotation, if one was set after the last SetDestination.
//
// Landings (OnGrounded) complete jump-across and drop-down links and re-place the agent at the
// character, keeping its destination; death switches the agent's rotation updating off and a
// revive re-places the agent and restores it.
class NavMeshAgentMovement : public PathfindingMovement {
public:
    // How the heading is chosen while following the path.
    enum class RotationOverrideMode : std::int32_t {
        // Follow the agent's rotation updating: on (always, while the ability runs) = NavMesh.
        NoOverride = 0,
        // Face along the path and walk forwards.
        NavMesh = 1,
        // Keep facing where the character faces and move sideways or backwards along the path.
        Character = 2,
    };

    static void Describe(engine::FieldList<NavMeshAgentMovement>& fields);

    NavMeshAgentMovement() = default;

    RotationOverrideMode RotationOverride() const { return m_RotationOverride; }
    void SetRotationOverride(RotationOverrideMode mode) { m_RotationOverride = mode; }
    // Metres of path left at or below which the destination counts as reached.
    float ArrivedDistance() const { return m_ArrivedDistance; }
    void SetArrivedDistance(float distance) { m_ArrivedDistance = distance; }
    const std::string& ManualOffMeshLinkName() const { return m_ManualOffMeshLinkName; }
    void SetManualOffMeshLinkName(std::string name) { m_ManualOffMeshLinkName = std::move(name); }
    bool JumpAcrossManualOffMeshLink() const { return m_JumpAcrossManualOffMeshLink; }
    void SetJumpAcrossManualOffMeshLink(bool jump) { m_JumpAcrossManualOffMeshLink = jump; }

    engine::Vector2 InputVector() const override { return m_InputVector; }
    engine::Vector3 DeltaRotation() const override { return m_Rotation; }
    // Only the remaining distance against m_ArrivedDistance.
    bool HasArrived() const override;
    // Clears the destination rotation; then, if the agent has a path and the ability runs, the
    // agent's answer; otherwise, if the agent is on the mesh and takes the destination, starts the
    // ability through the manager and returns true; else false.
    bool SetDestination(const engine::Vector3& target) override;
    engine::Vector3 GetDestination() const override;
    // Warps the agent (not the character) to `position`.
    void Teleport(const engine::Vector3& position) override;
    // Identity means none. Call it after SetDestination, which clears it.
    void SetDestinationRotation(const engine::Quaternion& rotation) override { m_DestinationRotation = rotation; }

    // Not active, and the agent is on the mesh.
    bool CanStartAbility() override;
    // At once when the agent is disabled; otherwise only with a planned path of which at most
    // m_ArrivedDistance is left.
    bool CanStopAbility() override;
    void UpdateAbility() override;
    // The agent's simulated position to the character.
    void PostUpdate() override;
    void OnInitialize() override;
    void OnDeinitialize() override;

    // Steers over the current link; true when it was handled and the path step is skipped.
    virtual bool UpdateOffMeshLink();
    // Listener of "OnCharacterIsGroundedChanged", active or not.
    virtual void OnGrounded(bool grounded);
    // Listener of "OnCharacterDeath".
    void OnDeath(engine::Vector3 position, engine::Vector3 force);
    // Listener of "OnCharacterRevive".
    void OnRespawn();

    engine::NavMeshAgent* NavigationAgent() const { return m_NavigationAgent; }
    const engine::Quaternion& DestinationRotation() const { return m_DestinationRotation; }

private:
    // The agent exists, is enabled and its object active.
    bool AgentEnabled() const;
    // The character's position (m).
    engine::Vector3 Position() const;

    // Stages of UpdateAbility. The agent has a path and is not stopped.
    bool FollowsPath() const;
    // Sets the input (and, facing the path, the heading) for the path's next step; at the
    // destination, turns to the destination's rotation instead.
    void SteerAlongPath(engine::Quaternion& heading);
    void FaceTheDestination(engine::Quaternion& heading) const;
    // Input (x right, y forward, at most 1 long) that walks the direction; turns the heading along
    // it when the bot faces its path.
    engine::Vector2 InputTowards(const engine::Vector3& direction, engine::Quaternion& heading) const;

    RotationOverrideMode m_RotationOverride = RotationOverrideMode::NoOverride;
    float m_ArrivedDistance = 0.2f;
    std::string m_ManualOffMeshLinkName = "Jump";
    bool m_JumpAcrossManualOffMeshLink = true;

    // Siblings, taken in OnInitialize (null when absent).
    engine::NavMeshAgent* m_NavigationAgent = nullptr;
    Jump* m_JumpAbility = nullptr;
    Fall* m_FallAbility = nullptr;

    engine::Vector2 m_InputVector;
    // Euler angles of the heading (degrees); only y is written.
    engine::Vector3 m_Rotation;
    // The agent's rotation updating as it was at death.
    bool m_UpdateRotation = false;
    // Area index of m_ManualOffMeshLinkName; -1 when no area has that name.
    int m_ManualOffMeshLinkIndex = 0;
    engine::Quaternion m_DestinationRotation = engine::Quaternion::Identity();
};

} // namespace chase
