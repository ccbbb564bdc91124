#pragma once

#include "engine/core/Component.h"
#include "engine/math/Vector3.h"
#include "engine/navigation/NavMeshPath.h"
#include "engine/navigation/OffMeshLinkData.h"

#include <cstdint>
#include <limits>

struct dtCrowdAgentParams;
struct dtCrowdAgent;

namespace engine {

template <typename T>
class FieldList;

class NavMesh;
class NavMeshSystem;

// A character's place on the navigation mesh: it plans paths to a destination, follows them in
// the crowd of the NavMeshSystem (avoiding the other agents) and reports where it wants to go.
//
// The agent has a simulated position on the mesh. With position updating on (the default) the
// agent moves its scene object to it every frame; with it off the agent never moves its object
// and the owner reads DesiredVelocity and pins the simulated position to the object after moving
// it (SetNextPosition), once per frame. Rotation updating turns the object towards the velocity
// at AngularSpeed, only while position updating is on too; with position updating off it is a
// setting the owner reads ("the agent chooses the heading").
//
// Links: a path may cross off-mesh links. On reaching a link's start the agent is on the link
// (IsOnOffMeshLink, CurrentOffMeshLinkData). With automatic traversal it crosses in a straight
// line at Speed and walks on; without it, it waits until CompleteOffMeshLink, which puts it on
// the link's end and continues the path from there.
//
// Joining and leaving: enabling the component puts the agent on the mesh of the current system
// at its object's position (it is off the mesh when there is no surface within
// NavMesh::PointSearchExtents); disabling takes it off and drops its path.
//
// Queries refresh once per frame, in the system's pass at the start of the frame: a destination
// set during a frame is planned at the start of the next (PathPending until then), and
// RemainingDistance is the value measured there.
class NavMeshAgent final : public Component {
public:
    static constexpr float DefaultSpeed = 3.5f;
    static constexpr float DefaultAngularSpeed = 120.0f;
    static constexpr float DefaultAcceleration = 8.0f;
    static constexpr float DefaultRadius = 0.4f;
    static constexpr float DefaultHeight = 1.8f;

    NavMeshAgent() = default;
    ~NavMeshAgent() override;

    std::string_view TypeName() const override { return "NavMeshAgent"; }
    // The settings data may give: m_Speed, m_AngularSpeed, m_Acceleration, m_StoppingDistance,
    // m_Radius, m_Height, m_UpdatePosition, m_UpdateRotation, m_AutoTraverseOffMeshLink,
    // m_ObstacleAvoidance.
    static void Describe(FieldList<NavMeshAgent>& fields);

    // --- Destination and path ---

    // Asks for a path to `target` (planned at the start of the next frame). False when no path
    // can be asked for: the agent is disabled or off the mesh, or `target` has no surface within
    // NavMesh::PointSearchExtents. A target out of reach is not refused: the path ends nearest
    // to it (PathPartial). The same target again (within 1 mm) keeps the current path, and a
    // target that moved within the polygon the path ends in keeps it too, with its end moved.
    bool SetDestination(const Vector3& target);
    // The target last asked for; the simulated position when there is none.
    Vector3 Destination() const;
    // Drops the destination and the path; the agent brakes to a stop.
    void ResetPath();
    bool HasPath() const { return m_HasPath; }
    bool PathPending() const { return m_PathPending; }
    NavMeshPathStatus PathStatus() const { return m_PathStatus; }
    // Metres along the path from the simulated position to its end: 0 without a path, infinity
    // while the first path to a destination is pending.
    float RemainingDistance() const;
    // Stopped agents keep their path but do not move along it.
    bool IsStopped() const { return m_IsStopped; }
    void SetIsStopped(bool stopped);

    // --- State ---

    // In the crowd of a mesh and standing on its surface (or on a link).
    bool IsOnNavMesh() const;
    bool IsOnOffMeshLink() const { return m_OnLink; }
    // The link the agent is on; Valid false when it is on none.
    const OffMeshLinkData& CurrentOffMeshLinkData() const { return m_CurrentLink; }
    // The next link along the path; Valid false when the path crosses none.
    const OffMeshLinkData& NextOffMeshLinkData() const { return m_NextLink; }
    // Leaves the current link at its end and walks on along the path. Logged as an error when
    // the agent is on no link.
    void CompleteOffMeshLink();
    // Switches the current link on or off for every path planned from now on (the agent's own
    // crossing goes on). Logged as an error when the agent is on no link.
    void ActivateCurrentOffMeshLink(bool activated);

    // --- Motion ---

    // Velocity of the simulated agent (m/s).
    Vector3 Velocity() const { return m_Velocity; }
    // The velocity the agent wants this frame (m/s): along its path, turned aside by avoidance,
    // slowing near the end; zero when it has no path, is stopped, brakes or waits on a link.
    Vector3 DesiredVelocity() const { return m_DesiredVelocity; }
    // The simulated position (on the surface).
    Vector3 NextPosition() const { return m_Position; }
    // Pins the simulated position to `position` (moved over the surface towards it; re-placed
    // when the surface cannot lead there). The object itself is not moved.
    void SetNextPosition(const Vector3& position);
    // Puts the agent at the surface nearest to `position`, dropping its path, destination and
    // link; the object follows when position updating is on. False (nothing changes) when there
    // is no surface within NavMesh::PointSearchExtents.
    bool Warp(const Vector3& position);

    // --- Settings ---

    // m/s, ≥ 0.
    float Speed() const { return m_Speed; }
    void SetSpeed(float speed);
    // Degrees per second, ≥ 0.
    float AngularSpeed() const { return m_AngularSpeed; }
    void SetAngularSpeed(float degreesPerSecond);
    // m/s², ≥ 0.
    float Acceleration() const { return m_Acceleration; }
    void SetAcceleration(float acceleration);
    // Metres, ≥ 0 (default 0): the agent brakes when this close to the end of its path.
    float StoppingDistance() const { return m_StoppingDistance; }
    void SetStoppingDistance(float distance);
    // Metres, > 0: the agent's size in the crowd.
    float Radius() const { return m_Radius; }
    void SetRadius(float radius);
    float Height() const { return m_Height; }
    void SetHeight(float height);
    bool UpdatePosition() const { return m_UpdatePosition; }
    void SetUpdatePosition(bool update);
    bool UpdateRotation() const { return m_UpdateRotation; }
    void SetUpdateRotation(bool update) { m_UpdateRotation = update; }
    bool AutoTraverseOffMeshLink() const { return m_AutoTraverseOffMeshLink; }
    void SetAutoTraverseOffMeshLink(bool traverse) { m_AutoTraverseOffMeshLink = traverse; }
    // Steering around other agents (default on). Within 2 m plus twice the radius of the end of
    // its path the agent heads straight for it whatever this says, so that it can reach a
    // destination another agent stands on (a chased character).
    bool ObstacleAvoidance() const { return m_ObstacleAvoidance; }
    void SetObstacleAvoidance(bool avoid);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class NavMeshSystem;

    // The system's frame pass, before and after the crowd moves.
    void PrepareFrame(float seconds);
    void FinishFrame(float seconds);
    // Settings that came from data unchecked: bad ones are logged and replaced by the defaults.
    void CheckSettings();
    // Joining and leaving the system's crowd.
    void JoinCrowd();
    void LeaveCrowd();
    void DetachFromSystem();
    void FillCrowdParams(dtCrowdAgentParams& params) const;
    void PushCrowdParams();
    dtCrowdAgent* CrowdAgent() const;
    NavMesh* Mesh() const;

    // Places the crowd agent on the surface nearest to `position`; false (off the mesh) when none.
    bool PlaceOnSurface(const Vector3& position);
    // Plans the path to the destination from where the agent stands.
    void Plan();
    // Stages of Plan, on the system's path buffers. The polygons from the start to the target
    // polygon (or as near as the mesh allows); 0 when there is no path.
    int FindPolygonPath(std::uint32_t startPolygon, const Vector3& start);
    // The target, or for a partial path the nearest point of its last polygon.
    Vector3 PathEnd(int polygonCount, bool partial) const;
    // The straight path's corners along the polygons (at least the end); how many.
    int FindCorners(const Vector3& start, const Vector3& end, int polygonCount);
    float CornerPathLength(const Vector3& start, int cornerCount) const;
    // Ends the crowd's segment at the path's first usable link, recording the link and the
    // distance after it; the number of polygons the segment keeps.
    int CutAtFirstLink(int polygonCount, int cornerCount);
    // Hands the first stretch of the planned path (up to the first link) to the crowd.
    void SteerAlongSegment(int polygonCount);
    // Lets the crowd brake the agent to a stop.
    void SteerIdle();
    // Whether the crowd's request for the agent is to stand still; its avoidance follows.
    void SetHeldStill(bool held);
    // Right before the crowd moves, after the frame's planning: whether the corridor is a single
    // polygon (its shortcut search follows), and the walls the crowd keeps for its avoidance.
    void PrepareCrowdStep();
    void NoteCorridorLength();
    void PrepareBoundary();
    void ClearPath();
    void ClearLinks();
    void EnterLink();
    void AdvanceAlongLink(float seconds);
    void FinishLink();
    void MeasureRemainingDistance();
    void UpdateBraking();
    // Caps the crowd's speed for the agent (m/s; infinity for none).
    void LimitSpeed(float limit);
    void WriteTransform(float seconds);
    // Close enough to the start of the next link to be on it.
    bool AtNextLink() const;

    // Settings.
    float m_Speed = DefaultSpeed;
    float m_AngularSpeed = DefaultAngularSpeed;
    float m_Acceleration = DefaultAcceleration;
    float m_StoppingDistance = 0.0f;
    float m_Radius = DefaultRadius;
    float m_Height = DefaultHeight;
    bool m_UpdatePosition = true;
    bool m_UpdateRotation = true;
    bool m_AutoTraverseOffMeshLink = true;
    bool m_ObstacleAvoidance = true;

    // Where the agent is.
    NavMeshSystem* m_System = nullptr;
    int m_CrowdIndex = -1;
    Vector3 m_Position;
    Vector3 m_Velocity;
    Vector3 m_DesiredVelocity;
    // The position last written to the object, to notice when someone else moves it.
    Vector3 m_WrittenPosition;

    // Where it goes.
    bool m_HasDestination = false;
    Vector3 m_Destination;
    Vector3 m_Target; // the destination on the surface
    std::uint32_t m_TargetPolygon = 0;
    bool m_PathPending = false;
    bool m_HasPath = false;
    bool m_Resteer = false; // the crowd lost the corridor (stop, brake, re-placement): plan again
    bool m_IsStopped = false;
    bool m_Braking = false;
    bool m_FinalApproach = false; // close to the end: avoidance is off
    bool m_HeldStill = false;     // asked to stand still: avoidance is off
    bool m_SinglePolygonCorridor = false; // no shortcut search
    // The walls around the agent, kept for its avoidance, are gathered while it does not avoid
    // only when it avoids again: where (polygon, centre) and how far the crowd would have
    // gathered them last.
    bool m_BoundaryDeferred = false;
    std::uint32_t m_BoundaryPolygon = 0;
    Vector3 m_BoundaryCenter;
    float m_BoundaryRange = 0.0f;
    NavMeshPathStatus m_PathStatus = NavMeshPathStatus::PathInvalid;
    float m_RemainingDistance = 0.0f;
    float m_SpeedLimit = std::numeric_limits<float>::infinity();
    float m_CrowdSpeed = 0.0f; // the speed the crowd was last given
    // The stretch of path the crowd follows now: to the first link, or to the end.
    Vector3 m_SegmentEnd;
    std::uint32_t m_SegmentEndPolygon = 0;
    // Metres of path after the stretch (the links and the walking beyond them); of them, those
    // before the last leg, and where the last leg starts (for a destination that moves within
    // its polygon beyond a link).
    float m_DistanceAfterSegment = 0.0f;
    float m_DistanceBeforeLastLeg = 0.0f;
    Vector3 m_LastLegStart;

    // Links.
    OffMeshLinkData m_NextLink;
    OffMeshLinkData m_CurrentLink;
    bool m_OnLink = false;
    Vector3 m_LinkFrom;
    float m_LinkTravelled = 0.0f;
    float m_DistanceAfterLink = 0.0f;

    bool m_WarnedNoSystem = false;
};

} // namespace engine
