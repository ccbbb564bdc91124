#pragma once

#include "engine/core/Runtime.h"
#include "engine/math/Vector3.h"
#include "engine/navigation/NavMesh.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

class dtCrowd;
class dtQueryFilter;
struct dtCrowdAgentParams;

namespace engine {

class NavMeshAgent;

struct NavMeshSystemSettings {
    // Agents that can be on the mesh at once; one more is refused with an error.
    int MaxAgents = 512;
    // Agents the crowd first has room for; it grows (doubling, up to MaxAgents) as more join,
    // the agents moving on as they would have. The room is what the crowd visits every frame,
    // used or not, so it starts small.
    int InitialAgentRoom = 16;
    // Metres; larger agent radii are cut to it (with an error).
    float MaxAgentRadius = 2.0f;
};

// The navigation of one runtime: the current map's mesh and the crowd that moves its agents with
// local avoidance (DetourCrowd). Make it after the runtime and destroy it before; it adds itself
// to the runtime's systems. Agents enabled while it lives join it; when the mesh changes they
// join the new one at their objects' positions, without a path.
//
// Once per frame, before any hook of the frame (RuntimeSystem::PollInput), Advance runs with the
// frame's delta:
//   1. agents whose object was moved by someone else (position updating on) follow it;
//   2. destinations asked for since the last frame are planned (path pending until then);
//   3. the crowd steers every walking agent along its path, avoiding the others, and
//      integrates the simulated positions;
//   4. agents that reached a link start crossing it (or wait on it, without automatic
//      traversal); agents within their stopping distance brake; remaining distances are
//      measured; agents with position updating on write their object's position (and, with
//      rotation updating, turn it towards their velocity).
// The same agents made in the same order with the same inputs move the same way, frame by frame.
// Nothing is allocated per frame.
class NavMeshSystem final : public RuntimeSystem {
public:
    explicit NavMeshSystem(Runtime& runtime, NavMeshSystemSettings settings = {});
    NavMeshSystem(const NavMeshSystem&) = delete;
    NavMeshSystem& operator=(const NavMeshSystem&) = delete;
    ~NavMeshSystem() override;

    // The system of the current runtime; null when it has none.
    static NavMeshSystem* Current();

    // Builds (or loads from the cache) the mesh of the current map and makes it current. False,
    // leaving no mesh, when it cannot be built.
    bool LoadNavMesh(const NavMeshSource& source, const NavMeshBuildSettings& settings = {},
                     const std::filesystem::path& cacheFolder = {});
    // Makes `mesh` the current one; null leaves the system without a mesh (agents then stand
    // off the mesh).
    void SetNavMesh(std::unique_ptr<NavMesh> mesh);
    NavMesh* Mesh() const { return m_Mesh.get(); }

    const NavMeshSystemSettings& Settings() const { return m_Settings; }
    // Agents enabled and registered, on the mesh or not.
    int AgentCount() const { return static_cast<int>(m_Agents.size()); }

    // One navigation frame of `seconds` (the runtime does it in PollInput; tools may call it).
    void Advance(float seconds);
    void PollInput() override;

private:
    friend class NavMeshAgent;

    // Buffers shared by the agents' planning; sized once.
    static constexpr int MaxPathPolygons = 255;
    static constexpr int MaxPathCorners = 128;

    void Register(NavMeshAgent& agent);
    void Unregister(NavMeshAgent& agent);
    // A crowd with room for `room` agents, set up for the current mesh; null when it cannot be made.
    dtCrowd* MakeCrowd(int room) const;
    // Puts an agent in the crowd, growing it when it is full; its index, or -1 when there is no room.
    int AddToCrowd(const Vector3& position, const dtCrowdAgentParams& params);
    // Moves every agent, with all its state and at its own index, into a crowd with more room.
    bool GrowCrowd();
    dtCrowd* Crowd() const { return m_Crowd; }
    // The walking filter: surface only, links excluded (agents cross links themselves).
    const dtQueryFilter* WalkFilter() const;

    Runtime& m_Runtime;
    NavMeshSystemSettings m_Settings;
    std::unique_ptr<NavMesh> m_Mesh;
    dtCrowd* m_Crowd = nullptr;
    int m_CrowdRoom = 0;
    std::vector<NavMeshAgent*> m_Agents; // registration order
    std::vector<std::uint32_t> m_PathPolygons;
    std::vector<Vector3> m_Corners;
    std::vector<unsigned char> m_CornerFlags;
    std::vector<std::uint32_t> m_CornerPolygons;
};

} // namespace engine
