#pragma once

namespace engine {

// How a navigation mesh is voxelised and simplified. The agent values describe the characters the
// mesh is built for (about 0.4 m wide at the shoulder and 1.8 m tall); agents with another
// radius still walk it, the radius only widens their avoidance. Every value is part of the cache
// key, so changing one rebuilds the cached meshes.
struct NavMeshBuildSettings {
    // Metres kept free between the mesh edge and walls or ledges.
    float AgentRadius = 0.4f;
    // Metres of headroom a walkable surface needs.
    float AgentHeight = 1.8f;
    // Metres: steps up or down that are walked over (kerbs, stairs).
    float MaxClimb = 0.4f;
    // Degrees from the horizontal; steeper triangles are not walkable.
    float MaxSlope = 45.0f;
    // Voxel size (m), horizontal and vertical. The defaults divide the agent values exactly
    // (radius 4 cells, height 18, climb 4), so edges sit where the values say.
    float CellSize = 0.1f;
    float CellHeight = 0.1f;
    // Square metres: walkable islands smaller than this are dropped (after the edges have been
    // pulled in by the radius); regions smaller than the merge area join their neighbours.
    float MinRegionArea = 0.5f;
    float MergeRegionArea = 4.0f;
    // Metres: the longest outline edge, and how far an outline may stray from the voxel border.
    float MaxEdgeLength = 12.0f;
    float MaxEdgeError = 0.13f;
    // Metres: spacing of the height samples of the detail mesh, and the height error allowed.
    float DetailSampleDistance = 0.6f;
    float DetailSampleMaxError = 0.1f;
};

} // namespace engine
