#pragma once

namespace engine {

// What one rendered frame asked of the GPU.
struct RenderStats {
    // Renderers drawn (primitive shapes and static meshes).
    int Shapes = 0;
    // Ground decals drawn (their draw and triangles count below too).
    int Decals = 0;
    int DrawCalls = 0;
    int Triangles = 0;
};

} // namespace engine
