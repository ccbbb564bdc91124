#include "engine/navigation/NavMeshSystem.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/navigation/NavMeshAgent.h"

#include <DetourCommon.h>
#include <DetourCrowd.h>

#include <algorithm>
#include <cassert>
#include <cstring>

namespace engine {

namespace {

std::vector<NavMeshSystem*>& Systems()
{
    static std::vector<NavMeshSystem*> systems;
    return systems;
}

} // namespace

NavMeshSystem::NavMeshSystem(Runtime& runtime, NavMeshSystemSettings settings)
    : m_Runtime(runtime), m_Settings(settings), m_PathPolygons(MaxPathPolygons), m_Corners(MaxPathCorners),
      m_CornerFlags(MaxPathCorners), m_CornerPolygons(MaxPathCorners)
{
    if (m_Settings.MaxAgents < 1) {
        Log::Error("NavMeshSystem: room for {} agents refused; using 1", m_Settings.MaxAgents);
        m_Settings.MaxAgents = 1;
    }
    if (!(m_Settings.MaxAgentRadius > 0.0f)) {
        Log::Error("NavMeshSystem: largest agent radius {} refused; using 2 m", m_Settings.MaxAgentRadius);
        m_Settings.MaxAgentRadius = 2.0f;
    }
    m_Agents.reserve(static_cast<std::size_t>(m_Settings.MaxAgents));
    if (m_Settings.InitialAgentRoom < 1) {
        Log::Error("NavMeshSystem: first room for {} agents refused; using 1", m_Settings.InitialAgentRoom);
        m_Settings.InitialAgentRoom = 1;
    }
    m_CrowdRoom = std::min(m_Settings.InitialAgentRoom, m_Settings.MaxAgents);
    Systems().push_back(this);
    m_Runtime.AddSystem(*this);
}

NavMeshSystem::~NavMeshSystem()
{
    for (NavMeshAgent* agent : m_Agents) {
        agent->DetachFromSystem();
    }
    m_Agents.clear();
    dtFreeCrowd(m_Crowd);
    m_Runtime.RemoveSystem(*this);
    std::vector<NavMeshSystem*>& systems = Systems();
    systems.erase(std::remove(systems.begin(), systems.end(), this), systems.end());
}

NavMeshSystem* NavMeshSystem::Current()
{
    const Runtime* runtime = Runtime::Current();
    const std::vector<NavMeshSystem*>& systems = Systems();
    for (auto it = systems.rbegin(); it != systems.rend(); ++it) {
        if (&(*it)->m_Runtime == runtime) {
            return *it;
        }
    }
    return nullptr;
}

bool NavMeshSystem::LoadNavMesh(const NavMeshSource& source, const NavMeshBuildSettings& settings,
                                const std::filesystem::path& cacheFolder)
{
    std::unique_ptr<NavMesh> mesh = NavMesh::Build(source, settings, cacheFolder);
    const bool built = mesh != nullptr;
    SetNavMesh(std::move(mesh));
    return built;
}

void NavMeshSystem::SetNavMesh(std::unique_ptr<NavMesh> mesh)
{
    for (NavMeshAgent* agent : m_Agents) {
        agent->LeaveCrowd();
    }
    dtFreeCrowd(m_Crowd);
    m_Crowd = nullptr;
    m_Mesh = std::move(mesh);
    if (m_Mesh == nullptr) {
        return;
    }
    m_Crowd = MakeCrowd(m_CrowdRoom);
    if (m_Crowd == nullptr) {
        return;
    }
    for (NavMeshAgent* agent : m_Agents) {
        agent->JoinCrowd();
    }
}

dtCrowd* NavMeshSystem::MakeCrowd(int room) const
{
    dtCrowd* crowd = dtAllocCrowd();
    if (crowd == nullptr || !crowd->init(room, m_Settings.MaxAgentRadius, &m_Mesh->Detour())) {
        Log::Error("NavMeshSystem: cannot make a crowd of {} agents", room);
        dtFreeCrowd(crowd);
        return nullptr;
    }
    // One avoidance setting for everyone: a medium-quality adaptive sampling, cheap enough for
    // hundreds of agents. The look-ahead is short (1 s) and collisions weigh little against the
    // desired velocity: link starts sit on ledges, and a longer look at the wall ahead slowed
    // agents to a crawl a few metres before every link.
    dtObstacleAvoidanceParams avoidance{};
    avoidance.velBias = 0.5f;
    avoidance.weightDesVel = 2.0f;
    avoidance.weightCurVel = 0.75f;
    avoidance.weightSide = 0.75f;
    avoidance.weightToi = 1.0f;
    avoidance.horizTime = 1.0f;
    avoidance.gridSize = 33;
    avoidance.adaptiveDivs = 5;
    avoidance.adaptiveRings = 2;
    avoidance.adaptiveDepth = 2;
    crowd->setObstacleAvoidanceParams(0, &avoidance);
    m_Mesh->FillFilter(*crowd->getEditableFilter(0), false);
    return crowd;
}

int NavMeshSystem::AddToCrowd(const Vector3& position, const dtCrowdAgentParams& params)
{
    const int index = m_Crowd->addAgent(&position.x, &params);
    if (index >= 0 || m_CrowdRoom >= m_Settings.MaxAgents || !GrowCrowd()) {
        return index;
    }
    return m_Crowd->addAgent(&position.x, &params);
}

bool NavMeshSystem::GrowCrowd()
{
    const int room = std::min(m_CrowdRoom * 2, m_Settings.MaxAgents);
    dtCrowd* bigger = MakeCrowd(room);
    if (bigger == nullptr) {
        return false;
    }
    // The crowd steps its agents in the order of their indices and neighbours name each other by
    // index, so every agent keeps its own; a free place is filled for the while and freed again.
    // What the crowd keeps of an agent between frames is copied, so that it moves on exactly as
    // it would have in the old crowd.
    const float nowhere[3] = {0.0f, 0.0f, 0.0f};
    dtCrowdAgentParams stand{};
    stand.radius = 0.1f;
    stand.height = 1.0f;
    for (int i = 0; i < m_CrowdRoom; ++i) {
        const dtCrowdAgent& from = *m_Crowd->getAgent(i);
        if (!from.active) {
            bigger->addAgent(nowhere, &stand);
            continue;
        }
        const int index = bigger->addAgent(from.npos, &from.params);
        assert(index == i);
        dtCrowdAgent& to = *bigger->getEditableAgent(index);
        to.state = from.state;
        to.partial = from.partial;
        to.corridor.reset(from.corridor.getFirstPoly(), from.corridor.getPos());
        if (from.corridor.getPathCount() > 0) {
            to.corridor.setCorridor(from.corridor.getTarget(), from.corridor.getPath(), from.corridor.getPathCount());
        }
        // Plain data (a centre, wall segments, polygon references) whose copy Detour leaves
        // undeclared.
        std::memcpy(static_cast<void*>(&to.boundary), &from.boundary, sizeof from.boundary);
        to.topologyOptTime = from.topologyOptTime;
        std::copy_n(from.neis, DT_CROWDAGENT_MAX_NEIGHBOURS, to.neis);
        to.nneis = from.nneis;
        to.desiredSpeed = from.desiredSpeed;
        dtVcopy(to.npos, from.npos);
        dtVcopy(to.disp, from.disp);
        dtVcopy(to.dvel, from.dvel);
        dtVcopy(to.nvel, from.nvel);
        dtVcopy(to.vel, from.vel);
        std::copy_n(from.cornerVerts, DT_CROWDAGENT_MAX_CORNERS * 3, to.cornerVerts);
        std::copy_n(from.cornerFlags, DT_CROWDAGENT_MAX_CORNERS, to.cornerFlags);
        std::copy_n(from.cornerPolys, DT_CROWDAGENT_MAX_CORNERS, to.cornerPolys);
        to.ncorners = from.ncorners;
        to.targetState = from.targetState;
        to.targetRef = from.targetRef;
        dtVcopy(to.targetPos, from.targetPos);
        to.targetPathqRef = from.targetPathqRef;
        to.targetReplan = from.targetReplan;
        to.targetReplanTime = from.targetReplanTime;
        if (to.targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH) {
            // Its search waits in the old crowd's path queue, which goes with the old crowd; the
            // new queue numbers its searches afresh, so the old number could name another agent's
            // path. It asks again.
            to.targetState = DT_CROWDAGENT_TARGET_REQUESTING;
            to.targetPathqRef = DT_PATHQ_INVALID;
        }
    }
    for (int i = 0; i < m_CrowdRoom; ++i) {
        if (!m_Crowd->getAgent(i)->active) {
            bigger->removeAgent(i);
        }
    }
    dtFreeCrowd(m_Crowd);
    m_Crowd = bigger;
    m_CrowdRoom = room;
    return true;
}

const dtQueryFilter* NavMeshSystem::WalkFilter() const
{
    return m_Crowd != nullptr ? m_Crowd->getFilter(0) : nullptr;
}

void NavMeshSystem::Register(NavMeshAgent& agent)
{
    if (std::find(m_Agents.begin(), m_Agents.end(), &agent) == m_Agents.end()) {
        m_Agents.push_back(&agent);
    }
    if (m_Crowd != nullptr) {
        agent.JoinCrowd();
    }
}

void NavMeshSystem::Unregister(NavMeshAgent& agent)
{
    agent.LeaveCrowd();
    m_Agents.erase(std::remove(m_Agents.begin(), m_Agents.end(), &agent), m_Agents.end());
}

void NavMeshSystem::PollInput() { Advance(Time::DeltaTime()); }

void NavMeshSystem::Advance(float seconds)
{
    if (m_Crowd == nullptr) {
        return;
    }
    // Area costs may have changed since the last frame.
    m_Mesh->FillFilter(*m_Crowd->getEditableFilter(0), false);
    for (NavMeshAgent* agent : m_Agents) {
        agent->PrepareFrame(seconds);
        agent->PrepareCrowdStep();
    }
    if (seconds > 0.0f) {
        m_Crowd->update(seconds, nullptr);
    }
    for (NavMeshAgent* agent : m_Agents) {
        agent->FinishFrame(seconds);
    }
}

} // namespace engine
