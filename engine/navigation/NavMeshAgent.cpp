#include "engine/navigation/NavMeshAgent.h"

#include "engine/assets/FieldList.h"

#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/math/Quaternion.h"
#include "engine/navigation/NavMesh.h"
#include "engine/navigation/NavMeshSystem.h"

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace engine {

namespace {

// Metres (horizontal) from a link's start at which the agent is on the link.
constexpr float LinkEntryDistance = 0.25f;
// Metres: an agent this close to the end of its path has arrived even with no stopping distance.
constexpr float ArrivalTolerance = 0.01f;
// Metres past the braking distance at which a braking agent (pushed away, or whose object moved
// on) steers again.
constexpr float ResumeMargin = 0.1f;
// Metres beyond twice the radius: within this of the end of its path an agent no longer avoids
// the others and heads straight for its destination (a chaser must be able to reach its target,
// which is itself an agent it would otherwise steer round).
constexpr float FinalApproachMargin = 2.0f;
// Metres: a destination closer than this to the current one is the same destination.
constexpr float SameDestination = 1e-3f;
// Metres: a pinned position the surface walk misses by more than this (across, or up and down)
// is placed afresh instead.
constexpr float PinToleranceAcross = 0.25f;
constexpr float PinToleranceUp = 2.0f;
// Metres: an object moved by more than this since the agent wrote it was moved by someone else.
constexpr float MovedTolerance = 1e-4f;

float HorizontalDistance(const Vector3& a, const Vector3& b)
{
    const float dx = a.x - b.x;
    const float dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
}

Vector3 ToVector(const float* v) { return {v[0], v[1], v[2]}; }

bool NonNegative(float value) { return std::isfinite(value) && value >= 0.0f; }

} // namespace

NavMeshAgent::~NavMeshAgent()
{
    if (m_System != nullptr) {
        m_System->Unregister(*this);
    }
}

void NavMeshAgent::Describe(FieldList<NavMeshAgent>& fields)
{
    fields.Add("m_Speed", &NavMeshAgent::m_Speed);
    fields.Add("m_AngularSpeed", &NavMeshAgent::m_AngularSpeed);
    fields.Add("m_Acceleration", &NavMeshAgent::m_Acceleration);
    fields.Add("m_StoppingDistance", &NavMeshAgent::m_StoppingDistance);
    fields.Add("m_Radius", &NavMeshAgent::m_Radius);
    fields.Add("m_Height", &NavMeshAgent::m_Height);
    fields.Add("m_UpdatePosition", &NavMeshAgent::m_UpdatePosition);
    fields.Add("m_UpdateRotation", &NavMeshAgent::m_UpdateRotation);
    fields.Add("m_AutoTraverseOffMeshLink", &NavMeshAgent::m_AutoTraverseOffMeshLink);
    fields.Add("m_ObstacleAvoidance", &NavMeshAgent::m_ObstacleAvoidance);
}

// --- Joining and leaving -------------------------------------------------------------------------

void NavMeshAgent::CheckSettings()
{
    auto check = [this](float& value, float fallback, bool mayBeZero, const char* what) {
        if (!std::isfinite(value) || value < 0.0f || (!mayBeZero && value == 0.0f)) {
            Log::Error("NavMeshAgent on '{}': {} {} refused; using {}", GetSceneObject().Name(), what, value,
                       fallback);
            value = fallback;
        }
    };
    check(m_Speed, DefaultSpeed, true, "speed");
    check(m_AngularSpeed, DefaultAngularSpeed, true, "angular speed");
    check(m_Acceleration, DefaultAcceleration, true, "acceleration");
    check(m_StoppingDistance, 0.0f, true, "stopping distance");
    check(m_Radius, DefaultRadius, false, "radius");
    check(m_Height, DefaultHeight, false, "height");
}

void NavMeshAgent::OnEnable()
{
    CheckSettings();
    NavMeshSystem* system = NavMeshSystem::Current();
    if (system == nullptr) {
        if (!m_WarnedNoSystem) {
            m_WarnedNoSystem = true;
            Log::Warning("NavMeshAgent on '{}': there is no NavMeshSystem; the agent stays off the mesh",
                         GetSceneObject().Name());
        }
        return;
    }
    m_System = system;
    m_Position = GetTransform().Position();
    system->Register(*this);
}

void NavMeshAgent::OnDisable()
{
    if (m_System != nullptr) {
        m_System->Unregister(*this);
        m_System = nullptr;
    }
}

void NavMeshAgent::DetachFromSystem()
{
    m_System = nullptr;
    m_CrowdIndex = -1;
    ClearPath();
    ClearLinks();
}

NavMesh* NavMeshAgent::Mesh() const { return m_System != nullptr ? m_System->Mesh() : nullptr; }

dtCrowdAgent* NavMeshAgent::CrowdAgent() const
{
    if (m_CrowdIndex < 0 || m_System == nullptr || m_System->Crowd() == nullptr) {
        return nullptr;
    }
    return m_System->Crowd()->getEditableAgent(m_CrowdIndex);
}

void NavMeshAgent::FillCrowdParams(dtCrowdAgentParams& params) const
{
    const float maxRadius = m_System != nullptr ? m_System->Settings().MaxAgentRadius : m_Radius;
    const float radius = Mathf::Clamp(m_Radius, 0.01f, maxRadius);
    params = dtCrowdAgentParams{};
    params.radius = radius;
    params.height = m_Height;
    params.maxAcceleration = m_Acceleration;
    params.maxSpeed = Mathf::Min(m_Speed, m_SpeedLimit);
    // Neighbours and walls within a dozen radii take part in steering, but no more than 12 m.
    params.collisionQueryRange = Mathf::Min(radius * 12.0f, 12.0f);
    params.pathOptimizationRange = Mathf::Max(radius * 30.0f, 5.0f);
    params.separationWeight = 2.0f;
    params.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_TOPO;
    // The shortcut search casts a ray along the corridor for one that skips polygons; a corridor
    // of one polygon has none to skip (whatever the ray finds, the corridor stays as it is), so
    // the ray is left out.
    if (!m_SinglePolygonCorridor) {
        params.updateFlags |= DT_CROWD_OPTIMIZE_VIS;
    }
    // An agent held still (a zero velocity request) has nothing to steer: with a desired speed of
    // zero every velocity the avoidance would sample is zero, and so is the one it picks, so the
    // sampling is left out (the others still steer round it).
    if (m_ObstacleAvoidance && !m_FinalApproach && !m_HeldStill) {
        params.updateFlags |= DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
    }
    params.obstacleAvoidanceType = 0;
    params.queryFilterType = 0;
    params.userData = const_cast<NavMeshAgent*>(this);
}

void NavMeshAgent::PushCrowdParams()
{
    if (CrowdAgent() != nullptr) {
        dtCrowdAgentParams params;
        FillCrowdParams(params);
        m_CrowdSpeed = params.maxSpeed;
        m_System->Crowd()->updateAgentParameters(m_CrowdIndex, &params);
    }
}

void NavMeshAgent::JoinCrowd()
{
    dtCrowd* crowd = m_System != nullptr ? m_System->Crowd() : nullptr;
    if (crowd == nullptr || m_CrowdIndex >= 0) {
        return;
    }
    if (m_Radius > m_System->Settings().MaxAgentRadius) {
        Log::Error("NavMeshAgent on '{}': radius {} m is larger than the crowd allows; using {} m",
                   GetSceneObject().Name(), m_Radius, m_System->Settings().MaxAgentRadius);
    }
    m_SpeedLimit = std::numeric_limits<float>::infinity();
    m_FinalApproach = false;
    m_HeldStill = false;
    m_SinglePolygonCorridor = false;
    m_BoundaryDeferred = false;
    dtCrowdAgentParams params;
    FillCrowdParams(params);
    m_CrowdSpeed = params.maxSpeed;
    const Vector3 position = GetTransform().Position();
    m_CrowdIndex = m_System->AddToCrowd(position, params);
    if (m_CrowdIndex < 0) {
        Log::Error("NavMeshAgent on '{}': the crowd is full ({} agents); the agent stays off the mesh",
                   GetSceneObject().Name(), m_System->Settings().MaxAgents);
        return;
    }
    ClearPath();
    ClearLinks();
    PlaceOnSurface(position);
    m_WrittenPosition = position;
}

void NavMeshAgent::LeaveCrowd()
{
    if (m_CrowdIndex >= 0 && m_System != nullptr && m_System->Crowd() != nullptr) {
        m_System->Crowd()->removeAgent(m_CrowdIndex);
    }
    m_CrowdIndex = -1;
    ClearPath();
    ClearLinks();
    m_Velocity = Vector3::Zero();
    m_DesiredVelocity = Vector3::Zero();
}

bool NavMeshAgent::PlaceOnSurface(const Vector3& position)
{
    dtCrowdAgent* agent = CrowdAgent();
    if (agent == nullptr) {
        return false;
    }
    Vector3 nearest;
    const dtPolyRef polygon = Mesh()->FindNearest(position, NavMesh::PointSearchExtents, nearest);
    if (polygon == 0) {
        agent->corridor.reset(0, &position.x);
        dtVcopy(agent->npos, &position.x);
        agent->state = DT_CROWDAGENT_STATE_INVALID;
        agent->targetState = DT_CROWDAGENT_TARGET_NONE;
        m_Position = position;
        return false;
    }
    agent->corridor.reset(polygon, &nearest.x);
    agent->boundary.reset();
    dtVcopy(agent->npos, &nearest.x);
    dtVset(agent->vel, 0.0f, 0.0f, 0.0f);
    dtVset(agent->dvel, 0.0f, 0.0f, 0.0f);
    dtVset(agent->nvel, 0.0f, 0.0f, 0.0f);
    agent->desiredSpeed = 0.0f;
    agent->ncorners = 0;
    agent->topologyOptTime = 0.0f;
    agent->state = DT_CROWDAGENT_STATE_WALKING;
    m_Position = nearest;
    SteerIdle();
    return true;
}

bool NavMeshAgent::IsOnNavMesh() const
{
    const dtCrowdAgent* agent = CrowdAgent();
    return agent != nullptr && (m_OnLink || agent->state != DT_CROWDAGENT_STATE_INVALID);
}

bool NavMeshAgent::AtNextLink() const
{
    return m_NextLink.Valid && m_HasPath && !m_IsStopped &&
           HorizontalDistance(m_Position, m_NextLink.StartPosition) <= LinkEntryDistance &&
           std::fabs(m_Position.y - m_NextLink.StartPosition.y) <= m_Height;
}

// --- Destination and path ------------------------------------------------------------------------

bool NavMeshAgent::SetDestination(const Vector3& target)
{
    if (!target.IsFinite()) {
        Log::Error("NavMeshAgent on '{}': SetDestination to {} refused; the point must be finite",
                   GetSceneObject().Name(), target);
        return false;
    }
    if (!IsActiveAndEnabled() || !IsOnNavMesh()) {
        return false;
    }
    if (m_HasDestination && (m_HasPath || m_PathPending) &&
        (target - m_Destination).SqrMagnitude() <= SameDestination * SameDestination) {
        return true;
    }
    Vector3 onSurface;
    const dtPolyRef polygon = Mesh()->FindNearest(target, NavMesh::PointSearchExtents, onSurface);
    if (polygon == 0) {
        return false;
    }
    const std::uint32_t previousTargetPolygon = m_TargetPolygon;
    m_HasDestination = true;
    m_Destination = target;
    m_Target = onSurface;
    m_TargetPolygon = polygon;

    // A destination that moved within the polygon the walk already ends in only moves the end.
    dtCrowdAgent* agent = CrowdAgent();
    if (m_HasPath && !m_PathPending && !m_OnLink && m_NextLink.Valid && m_PathStatus == NavMeshPathStatus::PathComplete &&
        polygon == previousTargetPolygon) {
        // Beyond a link: the walk to the link stays as it is, and only the last leg of the path
        // after it changes (the agent plans afresh when it leaves the link).
        const float after = m_DistanceBeforeLastLeg + Vector3::Distance(m_LastLegStart, onSurface);
        m_RemainingDistance += after - m_DistanceAfterSegment;
        m_DistanceAfterSegment = after;
        return true;
    }
    if (m_HasPath && !m_PathPending && !m_OnLink && !m_NextLink.Valid && !m_IsStopped && !m_Braking &&
        polygon == m_SegmentEndPolygon && agent->targetState == DT_CROWDAGENT_TARGET_VALID &&
        agent->corridor.getLastPoly() == polygon) {
        const int count = agent->corridor.getPathCount();
        std::copy_n(agent->corridor.getPath(), count, m_System->m_PathPolygons.begin());
        agent->corridor.setCorridor(&onSurface.x, m_System->m_PathPolygons.data(), count);
        dtVcopy(agent->targetPos, &onSurface.x);
        m_SegmentEnd = onSurface;
        m_PathStatus = NavMeshPathStatus::PathComplete;
        return true;
    }
    m_PathPending = true;
    return true;
}

Vector3 NavMeshAgent::Destination() const { return m_HasDestination ? m_Destination : m_Position; }

void NavMeshAgent::ResetPath()
{
    ClearPath();
    m_NextLink = OffMeshLinkData{};
    if (CrowdAgent() != nullptr && !m_OnLink) {
        SteerIdle();
    }
}

float NavMeshAgent::RemainingDistance() const
{
    if (!m_HasPath) {
        return m_PathPending ? std::numeric_limits<float>::infinity() : 0.0f;
    }
    return m_RemainingDistance;
}

void NavMeshAgent::SetIsStopped(bool stopped)
{
    if (m_IsStopped == stopped) {
        return;
    }
    m_IsStopped = stopped;
    if (CrowdAgent() == nullptr || m_OnLink) {
        return;
    }
    if (stopped) {
        SteerIdle();
    } else if (m_HasPath) {
        m_Resteer = true;
    }
}

void NavMeshAgent::ClearPath()
{
    m_HasDestination = false;
    m_PathPending = false;
    m_HasPath = false;
    m_Resteer = false;
    m_Braking = false;
    m_PathStatus = NavMeshPathStatus::PathInvalid;
    m_RemainingDistance = 0.0f;
    m_DistanceAfterSegment = 0.0f;
    m_DistanceBeforeLastLeg = 0.0f;
    m_SegmentEndPolygon = 0;
    m_TargetPolygon = 0;
}

void NavMeshAgent::ClearLinks()
{
    m_NextLink = OffMeshLinkData{};
    m_CurrentLink = OffMeshLinkData{};
    m_OnLink = false;
    m_LinkTravelled = 0.0f;
    m_DistanceAfterLink = 0.0f;
}

void NavMeshAgent::SteerIdle()
{
    const float zero[3] = {0.0f, 0.0f, 0.0f};
    m_System->Crowd()->requestMoveVelocity(m_CrowdIndex, zero);
    m_DesiredVelocity = Vector3::Zero();
    SetHeldStill(true);
}

void NavMeshAgent::PrepareCrowdStep()
{
    NoteCorridorLength();
    PrepareBoundary();
}

void NavMeshAgent::NoteCorridorLength()
{
    const dtCrowdAgent* agent = CrowdAgent();
    // Only a corridor the crowd follows as it is: one it plans afresh could grow before the search.
    const bool single = agent != nullptr && agent->targetState == DT_CROWDAGENT_TARGET_VALID &&
                        agent->corridor.getPathCount() == 1;
    if (single != m_SinglePolygonCorridor) {
        m_SinglePolygonCorridor = single;
        PushCrowdParams();
    }
}

void NavMeshAgent::PrepareBoundary()
{
    // The crowd gathers the walls within the agent's query range again once it has walked a
    // quarter of the range from where it gathered them last (or they were dropped), for every
    // walking agent; only avoidance reads them, and gathering them is the dearest query of the
    // crowd's frame. While the agent does not avoid (held still, on its final approach) the crowd
    // is handed a stand-in gathered within no range at the very place and moment it would have
    // gathered the real ones, which it takes as fresh; when the agent avoids again it gets the
    // walls it would have had, gathered at that place. Gathering depends on nothing but the
    // polygon, the place, the range and the mesh, which does not change, so the crowd steers by
    // the same walls as if it had gathered them itself.
    dtCrowdAgent* agent = CrowdAgent();
    if (agent == nullptr || agent->state != DT_CROWDAGENT_STATE_WALKING) {
        return;
    }
    dtLocalBoundary& boundary = agent->boundary;
    dtNavMeshQuery& query = Mesh()->Query();
    const dtQueryFilter* filter = m_System->WalkFilter();
    if (m_BoundaryDeferred && std::memcmp(boundary.getCenter(), &m_BoundaryCenter.x, sizeof(Vector3)) != 0) {
        m_BoundaryDeferred = false; // dropped since (a new place on the surface)
    }
    // The crowd's own test, as it makes it. It also gathers walls whose polygons are no longer
    // valid, which on a mesh that does not change happens only to dropped walls, and those sit
    // at no place (infinitely far): the distance alone tells.
    const float refresh = agent->params.collisionQueryRange * 0.25f;
    const bool stale = dtVdist2DSqr(agent->npos, boundary.getCenter()) > dtSqr(refresh);
    if ((agent->params.updateFlags & DT_CROWD_OBSTACLE_AVOIDANCE) != 0) {
        if (m_BoundaryDeferred && !stale) {
            boundary.update(m_BoundaryPolygon, &m_BoundaryCenter.x, m_BoundaryRange, &query, filter);
        }
        // Stale, the crowd gathers them now itself.
        m_BoundaryDeferred = false;
        return;
    }
    if (stale) {
        m_BoundaryPolygon = agent->corridor.getFirstPoly();
        m_BoundaryCenter = ToVector(agent->npos);
        m_BoundaryRange = agent->params.collisionQueryRange;
        m_BoundaryDeferred = true;
        boundary.update(m_BoundaryPolygon, agent->npos, 0.0f, &query, filter);
    }
}

void NavMeshAgent::SetHeldStill(bool held)
{
    if (held != m_HeldStill) {
        m_HeldStill = held;
        PushCrowdParams();
    }
}

void NavMeshAgent::Plan()
{
    m_PathPending = false;
    m_Resteer = false;
    m_Braking = false;
    dtCrowdAgent* agent = CrowdAgent();
    if (!m_HasDestination || agent == nullptr) {
        return;
    }
    LimitSpeed(std::numeric_limits<float>::infinity());
    const Vector3 start = ToVector(agent->npos);
    const dtPolyRef startPolygon = agent->corridor.getFirstPoly();
    m_NextLink = OffMeshLinkData{};
    const int polygonCount = agent->state == DT_CROWDAGENT_STATE_INVALID || startPolygon == 0
                                 ? 0
                                 : FindPolygonPath(startPolygon, start);
    if (polygonCount == 0) {
        m_HasPath = false;
        m_PathStatus = NavMeshPathStatus::PathInvalid;
        SteerIdle();
        return;
    }
    const dtPolyRef* polygons = m_System->m_PathPolygons.data();
    const bool partial = polygons[polygonCount - 1] != m_TargetPolygon;
    const Vector3 end = PathEnd(polygonCount, partial);
    const int cornerCount = FindCorners(start, end, polygonCount);

    // The crowd walks to the first link (or to the end); the rest is measured now.
    m_SegmentEnd = end;
    m_SegmentEndPolygon = polygons[polygonCount - 1];
    m_DistanceAfterSegment = 0.0f;
    const int segmentPolygons = CutAtFirstLink(polygonCount, cornerCount);

    m_HasPath = true;
    m_PathStatus = partial ? NavMeshPathStatus::PathPartial : NavMeshPathStatus::PathComplete;
    m_RemainingDistance = CornerPathLength(start, cornerCount);
    SteerAlongSegment(segmentPolygons);
}

int NavMeshAgent::FindPolygonPath(std::uint32_t startPolygon, const Vector3& start)
{
    const NavMesh& mesh = *Mesh();
    dtQueryFilter filter;
    mesh.FillFilter(filter, true);
    int polygonCount = 0;
    const dtStatus status = mesh.Query().findPath(startPolygon, m_TargetPolygon, &start.x, &m_Target.x, &filter,
                                                  m_System->m_PathPolygons.data(), &polygonCount,
                                                  NavMeshSystem::MaxPathPolygons);
    return dtStatusFailed(status) ? 0 : polygonCount;
}

Vector3 NavMeshAgent::PathEnd(int polygonCount, bool partial) const
{
    Vector3 end = m_Target;
    if (partial) {
        Mesh()->Query().closestPointOnPoly(m_System->m_PathPolygons[polygonCount - 1], &m_Target.x, &end.x, nullptr);
    }
    return end;
}

int NavMeshAgent::FindCorners(const Vector3& start, const Vector3& end, int polygonCount)
{
    NavMeshSystem& system = *m_System;
    Vector3* corners = system.m_Corners.data();
    unsigned char* flags = system.m_CornerFlags.data();
    int cornerCount = 0;
    Mesh()->Query().findStraightPath(&start.x, &end.x, system.m_PathPolygons.data(), polygonCount, &corners[0].x,
                                     flags, system.m_CornerPolygons.data(), &cornerCount,
                                     NavMeshSystem::MaxPathCorners);
    if (cornerCount == 0) {
        corners[0] = end;
        flags[0] = DT_STRAIGHTPATH_END;
        cornerCount = 1;
    }
    return cornerCount;
}

float NavMeshAgent::CornerPathLength(const Vector3& start, int cornerCount) const
{
    const Vector3* corners = m_System->m_Corners.data();
    float total = Vector3::Distance(start, corners[0]);
    for (int i = 1; i < cornerCount; ++i) {
        total += Vector3::Distance(corners[i - 1], corners[i]);
    }
    return total;
}

int NavMeshAgent::CutAtFirstLink(int polygonCount, int cornerCount)
{
    const NavMesh& mesh = *Mesh();
    const NavMeshSystem& system = *m_System;
    const dtPolyRef* polygons = system.m_PathPolygons.data();
    const Vector3* corners = system.m_Corners.data();
    for (int k = 0; k < cornerCount; ++k) {
        if ((system.m_CornerFlags[k] & DT_STRAIGHTPATH_OFFMESH_CONNECTION) == 0) {
            continue;
        }
        const dtPolyRef linkPolygon = system.m_CornerPolygons[k];
        int at = 1;
        while (at < polygonCount && polygons[at] != linkPolygon) {
            ++at;
        }
        const int linkIndex = mesh.LinkIndexOfPolygon(linkPolygon);
        if (at >= polygonCount || linkIndex < 0) {
            break;
        }
        Vector3 linkStart;
        Vector3 linkEnd;
        if (dtStatusFailed(mesh.Detour().getOffMeshConnectionPolyEndPoints(polygons[at - 1], linkPolygon,
                                                                            &linkStart.x, &linkEnd.x))) {
            break;
        }
        m_SegmentEnd = linkStart;
        m_SegmentEndPolygon = polygons[at - 1];
        for (int i = k + 1; i < cornerCount - 1; ++i) {
            m_DistanceAfterSegment += Vector3::Distance(corners[i - 1], corners[i]);
        }
        m_DistanceBeforeLastLeg = m_DistanceAfterSegment;
        m_LastLegStart = corners[std::max(cornerCount - 2, k)];
        if (cornerCount - 1 > k) {
            m_DistanceAfterSegment += Vector3::Distance(m_LastLegStart, corners[cornerCount - 1]);
        }
        m_NextLink.Valid = true;
        m_NextLink.Activated = mesh.IsLinkActive(linkIndex);
        m_NextLink.LinkType = mesh.Link(linkIndex).Type;
        m_NextLink.StartPosition = linkStart;
        m_NextLink.EndPosition = linkEnd;
        m_NextLink.Area = mesh.AreaOfPolygon(linkPolygon);
        m_NextLink.LinkIndex = linkIndex;
        return at;
    }
    return polygonCount;
}

void NavMeshAgent::SteerAlongSegment(int polygonCount)
{
    if (m_IsStopped) {
        SteerIdle();
        m_Resteer = true;
        return;
    }
    // The path is already planned: the crowd takes it as its corridor instead of searching again.
    dtCrowdAgent* agent = CrowdAgent();
    agent->corridor.setCorridor(&m_SegmentEnd.x, m_System->m_PathPolygons.data(), polygonCount);
    agent->boundary.reset();
    agent->targetRef = m_SegmentEndPolygon;
    dtVcopy(agent->targetPos, &m_SegmentEnd.x);
    agent->targetPathqRef = DT_PATHQ_INVALID;
    agent->targetReplan = false;
    agent->targetReplanTime = 0.0f;
    agent->targetState = DT_CROWDAGENT_TARGET_VALID;
    SetHeldStill(false);
}

// --- Frame pass ----------------------------------------------------------------------------------

void NavMeshAgent::PrepareFrame(float seconds)
{
    if (CrowdAgent() == nullptr) {
        return;
    }
    if (m_UpdatePosition) {
        const Vector3 position = GetTransform().Position();
        if ((position - m_WrittenPosition).SqrMagnitude() > MovedTolerance * MovedTolerance) {
            SetNextPosition(position);
        }
    }
    if (m_OnLink) {
        if (m_AutoTraverseOffMeshLink) {
            AdvanceAlongLink(seconds);
        }
        return;
    }
    if (m_PathPending || m_Resteer) {
        Plan();
    }
    if (AtNextLink()) {
        EnterLink();
    }
}

void NavMeshAgent::FinishFrame(float seconds)
{
    const dtCrowdAgent* agent = CrowdAgent();
    if (agent == nullptr) {
        return;
    }
    if (!m_OnLink) {
        m_Position = ToVector(agent->npos);
        m_Velocity = ToVector(agent->vel);
        const bool steering =
            m_HasPath && !m_IsStopped && !m_Braking && agent->targetState != DT_CROWDAGENT_TARGET_VELOCITY;
        m_DesiredVelocity = steering ? ToVector(agent->nvel) : Vector3::Zero();
        if (AtNextLink()) {
            EnterLink();
        }
    }
    MeasureRemainingDistance();
    UpdateBraking();
    WriteTransform(seconds);
}

void NavMeshAgent::MeasureRemainingDistance()
{
    if (!m_HasPath) {
        return;
    }
    if (m_OnLink) {
        m_RemainingDistance = Vector3::Distance(m_Position, m_CurrentLink.EndPosition) + m_DistanceAfterLink;
        return;
    }
    dtCrowdAgent* agent = CrowdAgent();
    float distance = 0.0f;
    Vector3 from = m_Position;
    bool reachedEnd = false;
    if (agent->targetState == DT_CROWDAGENT_TARGET_VALID && agent->ncorners > 0) {
        const float* corners = agent->cornerVerts;
        int count = agent->ncorners;
        const unsigned char* flags = agent->cornerFlags;
        // The crowd looks a few corners ahead; a longer walk is measured over the whole corridor.
        if ((flags[count - 1] & DT_STRAIGHTPATH_END) == 0) {
            count = agent->corridor.findCorners(&m_System->m_Corners[0].x, m_System->m_CornerFlags.data(),
                                                m_System->m_CornerPolygons.data(), NavMeshSystem::MaxPathCorners,
                                                &Mesh()->Query(), m_System->WalkFilter());
            corners = &m_System->m_Corners[0].x;
            flags = m_System->m_CornerFlags.data();
        }
        for (int i = 0; i < count; ++i) {
            const Vector3 corner = ToVector(corners + i * 3);
            distance += Vector3::Distance(from, corner);
            from = corner;
        }
        reachedEnd = count > 0 && (flags[count - 1] & DT_STRAIGHTPATH_END) != 0;
    }
    if (!reachedEnd) {
        distance += Vector3::Distance(from, m_SegmentEnd);
    }
    m_RemainingDistance = distance + m_DistanceAfterSegment;
}

void NavMeshAgent::UpdateBraking()
{
    const bool lastStretch = m_HasPath && !m_OnLink && !m_NextLink.Valid && !m_IsStopped;
    const bool finalApproach = lastStretch && m_RemainingDistance <= 2.0f * m_Radius + FinalApproachMargin;
    if (finalApproach != m_FinalApproach) {
        m_FinalApproach = finalApproach;
        PushCrowdParams();
    }
    if (!lastStretch) {
        LimitSpeed(std::numeric_limits<float>::infinity());
        return;
    }
    // On the last stretch the speed follows the braking curve v = sqrt(2 a d) of the distance d
    // left to the stopping point, so that the agent comes to rest there rather than coasting on.
    const float brakeAt = Mathf::Max(m_StoppingDistance, ArrivalTolerance);
    const float toStop = Mathf::Max(m_RemainingDistance - brakeAt, 0.0f);
    LimitSpeed(m_Acceleration > 0.0f ? std::sqrt(2.0f * m_Acceleration * toStop) + ArrivalTolerance
                                     : std::numeric_limits<float>::infinity());
    if (!m_Braking && m_RemainingDistance <= brakeAt) {
        m_Braking = true;
        SteerIdle();
    } else if (m_Braking && m_RemainingDistance > brakeAt + ResumeMargin) {
        m_Resteer = true;
    }
}

void NavMeshAgent::LimitSpeed(float limit)
{
    const float speed = Mathf::Min(m_Speed, limit);
    if (std::fabs(speed - m_CrowdSpeed) > 1e-3f) {
        m_SpeedLimit = limit;
        PushCrowdParams();
    }
}

void NavMeshAgent::WriteTransform(float seconds)
{
    if (!m_UpdatePosition) {
        return;
    }
    Transform& transform = GetTransform();
    transform.SetPosition(m_Position);
    m_WrittenPosition = transform.Position();
    const Vector3 heading{m_Velocity.x, 0.0f, m_Velocity.z};
    if (m_UpdateRotation && heading.SqrMagnitude() > 0.01f && seconds > 0.0f) {
        const Quaternion target = Quaternion::LookRotation(heading, Vector3::Up());
        transform.SetRotation(Quaternion::RotateTowards(transform.Rotation(), target, m_AngularSpeed * seconds));
    }
}

// --- Links ---------------------------------------------------------------------------------------

void NavMeshAgent::EnterLink()
{
    m_OnLink = true;
    m_CurrentLink = m_NextLink;
    m_NextLink = OffMeshLinkData{};
    m_LinkFrom = m_Position;
    m_LinkTravelled = 0.0f;
    const float linkLength = Vector3::Distance(m_CurrentLink.StartPosition, m_CurrentLink.EndPosition);
    m_DistanceAfterLink = Mathf::Max(m_DistanceAfterSegment - linkLength, 0.0f);
    m_Velocity = Vector3::Zero();
    SteerIdle();
}

void NavMeshAgent::AdvanceAlongLink(float seconds)
{
    const Vector3 crossing = m_CurrentLink.EndPosition - m_LinkFrom;
    const float length = crossing.Magnitude();
    m_LinkTravelled += m_Speed * seconds;
    if (m_LinkTravelled >= length || length <= Mathf::Epsilon) {
        FinishLink();
        return;
    }
    m_Position = m_LinkFrom + crossing * (m_LinkTravelled / length);
    m_Velocity = crossing * (m_Speed / length);
    m_DesiredVelocity = m_Velocity;
}

void NavMeshAgent::CompleteOffMeshLink()
{
    if (!m_OnLink) {
        Log::Error("NavMeshAgent on '{}': CompleteOffMeshLink while on no link is ignored", GetSceneObject().Name());
        return;
    }
    FinishLink();
}

void NavMeshAgent::FinishLink()
{
    const Vector3 end = m_CurrentLink.EndPosition;
    m_OnLink = false;
    m_CurrentLink = OffMeshLinkData{};
    m_LinkTravelled = 0.0f;
    PlaceOnSurface(end);
    m_Velocity = Vector3::Zero();
    if (m_UpdatePosition) {
        GetTransform().SetPosition(m_Position);
        m_WrittenPosition = GetTransform().Position();
    }
    if (m_HasDestination) {
        Plan();
    } else {
        m_HasPath = false;
    }
}

void NavMeshAgent::ActivateCurrentOffMeshLink(bool activated)
{
    if (!m_OnLink) {
        Log::Error("NavMeshAgent on '{}': ActivateCurrentOffMeshLink while on no link is ignored",
                   GetSceneObject().Name());
        return;
    }
    Mesh()->SetLinkActive(m_CurrentLink.LinkIndex, activated);
    m_CurrentLink.Activated = activated;
}

// --- Position ------------------------------------------------------------------------------------

void NavMeshAgent::SetNextPosition(const Vector3& position)
{
    if (!position.IsFinite()) {
        Log::Error("NavMeshAgent on '{}': next position {} refused; it must be finite", GetSceneObject().Name(),
                   position);
        return;
    }
    dtCrowdAgent* agent = CrowdAgent();
    if (agent == nullptr) {
        m_Position = position;
        return;
    }
    if (agent->state == DT_CROWDAGENT_STATE_INVALID) {
        if (PlaceOnSurface(position) && m_HasDestination) {
            m_Resteer = true;
        }
        if (m_OnLink) {
            m_Position = position;
        }
        return;
    }
    agent->corridor.movePosition(&position.x, &Mesh()->Query(), m_System->WalkFilter());
    Vector3 moved = ToVector(agent->corridor.getPos());
    if (HorizontalDistance(moved, position) > PinToleranceAcross || std::fabs(moved.y - position.y) > PinToleranceUp) {
        Vector3 nearest;
        if (Mesh()->FindNearest(position, NavMesh::PointSearchExtents, nearest) != 0 &&
            (nearest - position).SqrMagnitude() < (moved - position).SqrMagnitude()) {
            const bool hadPath = m_HasPath && !m_OnLink;
            PlaceOnSurface(position);
            moved = m_Position;
            if (hadPath) {
                m_Resteer = true;
            }
        }
    }
    dtVcopy(agent->npos, &moved.x);
    // On a link the agent's owner carries it across: the reported position is the owner's.
    m_Position = m_OnLink ? position : moved;
}

bool NavMeshAgent::Warp(const Vector3& position)
{
    if (!position.IsFinite()) {
        Log::Error("NavMeshAgent on '{}': Warp to {} refused; the point must be finite", GetSceneObject().Name(),
                   position);
        return false;
    }
    if (CrowdAgent() == nullptr) {
        return false;
    }
    Vector3 nearest;
    if (Mesh()->FindNearest(position, NavMesh::PointSearchExtents, nearest) == 0) {
        return false;
    }
    ClearPath();
    ClearLinks();
    PlaceOnSurface(nearest);
    m_Velocity = Vector3::Zero();
    if (m_UpdatePosition) {
        GetTransform().SetPosition(m_Position);
        m_WrittenPosition = GetTransform().Position();
    }
    return true;
}

// --- Settings ------------------------------------------------------------------------------------

void NavMeshAgent::SetSpeed(float speed)
{
    if (!NonNegative(speed)) {
        Log::Error("NavMeshAgent on '{}': speed {} refused; it must be finite and not negative",
                   GetSceneObject().Name(), speed);
        return;
    }
    m_Speed = speed;
    PushCrowdParams();
}

void NavMeshAgent::SetAngularSpeed(float degreesPerSecond)
{
    if (!NonNegative(degreesPerSecond)) {
        Log::Error("NavMeshAgent on '{}': angular speed {} refused; it must be finite and not negative",
                   GetSceneObject().Name(), degreesPerSecond);
        return;
    }
    m_AngularSpeed = degreesPerSecond;
}

void NavMeshAgent::SetAcceleration(float acceleration)
{
    if (!NonNegative(acceleration)) {
        Log::Error("NavMeshAgent on '{}': acceleration {} refused; it must be finite and not negative",
                   GetSceneObject().Name(), acceleration);
        return;
    }
    m_Acceleration = acceleration;
    PushCrowdParams();
}

void NavMeshAgent::SetStoppingDistance(float distance)
{
    if (!NonNegative(distance)) {
        Log::Error("NavMeshAgent on '{}': stopping distance {} refused; it must be finite and not negative",
                   GetSceneObject().Name(), distance);
        return;
    }
    m_StoppingDistance = distance;
}

void NavMeshAgent::SetRadius(float radius)
{
    if (!std::isfinite(radius) || radius <= 0.0f) {
        Log::Error("NavMeshAgent on '{}': radius {} refused; it must be positive", GetSceneObject().Name(), radius);
        return;
    }
    if (m_System != nullptr && radius > m_System->Settings().MaxAgentRadius) {
        Log::Error("NavMeshAgent on '{}': radius {} m is larger than the crowd allows; using {} m",
                   GetSceneObject().Name(), radius, m_System->Settings().MaxAgentRadius);
        radius = m_System->Settings().MaxAgentRadius;
    }
    m_Radius = radius;
    PushCrowdParams();
}

void NavMeshAgent::SetHeight(float height)
{
    if (!std::isfinite(height) || height <= 0.0f) {
        Log::Error("NavMeshAgent on '{}': height {} refused; it must be positive", GetSceneObject().Name(), height);
        return;
    }
    m_Height = height;
    PushCrowdParams();
}

void NavMeshAgent::SetUpdatePosition(bool update)
{
    if (update && !m_UpdatePosition) {
        // From now on the object follows the agent; its current place is where the agent wrote it.
        m_WrittenPosition = GetTransform().Position();
    }
    m_UpdatePosition = update;
}

void NavMeshAgent::SetObstacleAvoidance(bool avoid)
{
    m_ObstacleAvoidance = avoid;
    PushCrowdParams();
}

} // namespace engine
