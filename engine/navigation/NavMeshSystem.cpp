#include "engine/navigation/NavMeshSystem.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/navigation/NavMeshAgent.h"

#include <DetourCrowd.h>

#include <algorithm>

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
    MakeCrowd();
    for (NavMeshAgent* agent : m_Agents) {
        agent->JoinCrowd();
    }
}

void NavMeshSystem::MakeCrowd()
{
    m_Crowd = dtAllocCrowd();
    if (m_Crowd == nullptr || !m_Crowd->init(m_Settings.MaxAgents, m_Settings.MaxAgentRadius, &m_Mesh->Detour())) {
        Log::Error("NavMeshSystem: cannot make a crowd of {} agents", m_Settings.MaxAgents);
        dtFreeCrowd(m_Crowd);
        m_Crowd = nullptr;
        return;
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
    m_Crowd->setObstacleAvoidanceParams(0, &avoidance);
    m_Mesh->FillFilter(*m_Crowd->getEditableFilter(0), false);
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
    }
    if (seconds > 0.0f) {
        m_Crowd->update(seconds, nullptr);
    }
    for (NavMeshAgent* agent : m_Agents) {
        agent->FinishFrame(seconds);
    }
}

} // namespace engine
