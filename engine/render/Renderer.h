#pragma once

#include "engine/core/Object.h"
#include "engine/math/Vector3.h"
#include "engine/math/Color.h"
#include "engine/render/DebugDraw.h"
#include "engine/render/PrimitiveBatches.h"
#include "engine/render/RenderStats.h"
#include "engine/render/ShaderProgram.h"

#include <cstdint>
#include <filesystem>
#include <vector>

namespace engine {

class Camera;
class StaticMeshRenderer;

// How the scene is lit and what is drawn besides the renderers.
struct RenderSettings {
    // The direction sunlight travels in (world; any length but zero).
    // A low afternoon sun: it comes in from the side, so that bodies have a lit and a shaded
    // side, and walls facing away from it stand apart from those facing it.
    Vector3 LightDirection{0.55f, -0.75f, 0.35f};
    Color LightColor{0.9f, 0.86f, 0.78f};
    // Ambient light from the sky and from the ground, blended by how much a surface faces up, so
    // that the sides of shapes in shadow still read apart and are never black.
    Color SkyAmbient{0.50f, 0.55f, 0.63f};
    Color GroundAmbient{0.34f, 0.31f, 0.28f};
    // Distance fog towards the camera's background colour, from FogStart to FogEnd (m).
    bool FogEnabled = true;
    float FogStart = 60.0f;
    float FogEnd = 250.0f;
    // A sky behind everything for cameras that have one (Camera::SkyColor), from the camera's
    // background colour at the horizon (where the fog meets it) up to the sky's colour overhead.
    bool SkyEnabled = true;
    // Tiles on the tops of wide shapes (floors, platforms): FloorTileSize (m) square, every other
    // one darker by FloorCheckerShade, with lines darker by FloorLineShade between them. Shapes
    // narrower than FloorMinExtent (m) either way stay plain.
    bool FloorTilesEnabled = true;
    float FloorTileSize = 2.0f;
    float FloorLineShade = 0.22f;
    float FloorCheckerShade = 0.07f;
    float FloorMinExtent = 1.5f;
    // Draw the GroundDecals (shadows and markers on the ground).
    bool DecalsEnabled = true;
    // Lines on the ground plane (y = 0) around the camera, GridSpacing (m) apart.
    bool GridEnabled = false;
    float GridSpacing = 1.0f;
    int GridHalfLineCount = 50;
    Color GridColor{0.3f, 0.3f, 0.3f, 0.6f};
    // Draw the shapes of DebugDraw.
    bool DebugShapesEnabled = true;
};

// Draws the scene with OpenGL 3.3 core / OpenGL ES 3.0: every visible MeshRenderer (batched,
// see PrimitiveBatches) and StaticMeshRenderer lit by one directional light and a two-colour
// ambient, floors tiled, the opaque ones first, then the sky where nothing was drawn, the
// GroundDecals over the floor, the translucent shapes, and last the ground grid and the DebugDraw
// lines, as seen by a camera.
//
// Call order: a GL context is current from Initialize to Shutdown (or the destructor), and every
// call in between happens with that context current.
class Renderer {
public:
    Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;
    ~Renderer();

    // Builds the shaders and the primitive meshes; false with a logged error when the context
    // cannot run them.
    bool Initialize();
    void Shutdown();
    bool IsInitialized() const { return m_Initialized; }

    // The device-lost path. A phone takes the GL context away while the application is in the
    // background: ReleaseDeviceObjects deletes every GL object (programs, meshes, buffers) while
    // the context is still current, keeping the settings and everything the scene holds (static
    // meshes keep their corners and go up again when next drawn); RestoreDeviceObjects builds the
    // GL side again on the context current now. Restore is false, with a logged error, when the
    // new context cannot run the shaders. Everything made in Initialize is released here, so the
    // two always stay in step.
    void ReleaseDeviceObjects() { Shutdown(); }
    bool RestoreDeviceObjects() { return Initialize(); }

    // True when the context is OpenGL ES (the shaders then use the "#version 300 es" header).
    bool IsGles() const { return m_Gles; }
    // Every program the renderer builds, in the common dialect: what Initialize compiles, and
    // what the tests check offline against both dialects' reference compiler.
    static std::vector<ShaderSource> ShaderSources();

    RenderSettings& Settings() { return m_Settings; }
    const RenderSettings& Settings() const { return m_Settings; }

    // Draws one frame into the current framebuffer's viewport of width x height pixels. Without a
    // camera the viewport is only cleared (to black).
    void Render(const Camera* camera, int width, int height);
    // What the last Render drew.
    const RenderStats& LastFrameStats() const { return m_Stats; }

    // Reads the current framebuffer's width x height pixels (call it after drawing and before
    // the buffers are swapped) and writes them to a PNG file, top row first. False with a logged
    // error when the file cannot be written.
    bool WriteScreenshot(const std::filesystem::path& path, int width, int height) const;

private:
    struct GpuMesh {
        unsigned VertexArray = 0;
        unsigned VertexBuffer = 0;
        int Count = 0; // vertices
    };
    struct StaticMeshUpload {
        WeakHandle<StaticMeshRenderer> Owner;
        std::uint32_t Version = 0;
        GpuMesh Mesh;
    };
    struct LitUniforms {
        int ViewProjection = -1;
        int Tint = -1;
        int LightDirection = -1;
        int LightColor = -1;
        int SkyAmbient = -1;
        int GroundAmbient = -1;
        int CameraPosition = -1;
        int FogColor = -1;
        int Fog = -1;
        int FloorExtentSquared = -1;
        int GroundTiles = -1;
    };
    // One GroundDecal as the decal program reads it (see DecalStride).
    struct DecalInstance {
        float Center[3];
        float Radius;
        Color Tint;
        float Inner;
    };
    struct LitProgram {
        ShaderProgram Program;
        LitUniforms Uniforms;
    };

    bool BuildShaders();
    void BuildDecalArrays();
    void DestroyMesh(GpuMesh& mesh);
    void BeginFrame(const Color& clearColor, int width, int height);
    void SetFrameUniforms(const LitProgram& lit, const Camera& camera, const float* viewProjection);
    void DrawOpaque();
    void DrawTranslucent();
    void DrawStaticMeshes(bool translucent);
    const GpuMesh& UploadedMesh(StaticMeshRenderer& renderer);
    void ReleaseOrphanedMeshes();
    void DrawSky(const Camera& camera, const float* inverseViewProjection);
    void DrawDecals(const Camera& camera, const float* viewProjection);
    void DrawLines(const Camera& camera, const float* viewProjection);
    void AppendGrid(const Camera& camera);

    RenderSettings m_Settings;
    bool m_Initialized = false;
    bool m_Gles = false;
    // Lit per pixel: the round shapes. Lit per vertex: shapes with flat faces (boxes, static meshes).
    LitProgram m_SmoothLit;
    LitProgram m_FlatLit;
    ShaderProgram m_LineShader;
    int m_LineViewProjection = -1;
    ShaderProgram m_SkyShader;
    int m_SkyInverseViewProjection = -1;
    int m_SkyCameraPosition = -1;
    int m_SkyHorizon = -1;
    int m_SkyZenith = -1;
    int m_SkyCells = -1;
    unsigned m_SkyArray = 0; // no attributes: the sky's vertex stage needs only gl_VertexID
    ShaderProgram m_DecalShader;
    int m_DecalViewProjection = -1;
    int m_DecalCameraPosition = -1;
    int m_DecalFog = -1;
    unsigned m_DecalArray = 0;
    unsigned m_DecalCornerBuffer = 0;
    unsigned m_DecalInstanceBuffer = 0;
    std::size_t m_DecalInstanceCapacity = 0; // bytes
    std::vector<DecalInstance> m_Decals;
    PrimitiveBatches m_Primitives;
    std::vector<StaticMeshUpload> m_StaticMeshes;
    unsigned m_LineArray = 0;
    unsigned m_LineBuffer = 0;
    std::size_t m_LineBufferCapacity = 0;
    std::vector<LineVertex> m_Lines;
    RenderStats m_Stats;
};

} // namespace engine
