/*
 * Draws a frame of the scene through OpenGL and can save the result as a picture. Initialize needs
 * a current context and must succeed before Render draws anything; Render then sets the uniforms,
 * gathers the primitives and runs the passes in a fixed order: opaque, sky, decals, translucent,
 * lines. The passes share GL's depth and blend state, so one that changes the depth state puts it
 * back for the next. Static meshes are uploaded on first use and kept until their component is
 * gone. The passes add to m_Stats, which Render clears at its start.
 */
#include "engine/render/Renderer.h"

#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/math/GlmConvert.h"
#include "engine/math/Mathf.h"
#include "engine/render/Camera.h"
#include "engine/render/GL.h"
#include "engine/render/GroundDecal.h"
#include "engine/render/RenderMatrices.h"
#include "engine/render/StaticMeshRenderer.h"
#include "engine/render/VertexSlots.h"

#include <glm/gtc/type_ptr.hpp>
#include <glm/matrix.hpp>
#include <stb_image_write.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>

namespace engine {

namespace {

// The lit programs share one source in two variants. Surfaces with flat faces (boxes, static
// meshes) have one normal per triangle, so their light is the same at every pixel: it is worked
// out per vertex, and pixels only add the fog, which is most of the screen's cost saved on a
// software rasteriser. Round shapes keep their light per pixel. Fog reads the exact distance to
// the camera at every pixel in both, from the interpolated vector towards it.
constexpr std::string_view LightPerVertexDefine = "#define LIGHT_PER_VERTEX 1\n";

// Put in front of both stages of the lit programs, so that either can call Light. u_LightDirection
// points the way the light travels, hence the minus sign. The ambient light goes by the normal's
// height: y = 1 takes the sky's colour, y = -1 the ground's, and y = 0 an even mix of both.
constexpr std::string_view LitCommonSource = R"(
uniform vec4 u_Tint;
uniform vec3 u_LightDirection;
uniform vec3 u_LightColor;
uniform vec3 u_SkyAmbient;
uniform vec3 u_GroundAmbient;
// Light of a surface of colour base with the normal given (any length) seen along toCamera.
vec3 Light(vec3 normal, vec3 toCamera, vec3 base)
{
    normal = normalize(normal);
    // Light the side the camera sees, whatever the winding of the triangle.
    if (dot(normal, toCamera) < 0.0) {
        normal = -normal;
    }
    float diffuse = max(dot(normal, -u_LightDirection), 0.0);
    vec3 ambient = mix(u_GroundAmbient, u_SkyAmbient, 0.5 + 0.5 * normal.y);
    return base * (ambient + u_LightColor * diffuse);
}
)";

// A mat4 attribute fills four slots, here 4 to 7, which is why a_CapOffset sits at 8. The
// capsule's ends move before a_Model applies, just as in ShapePlacement::ToWorld, so the two must
// change together. Dividing the normal by the squared lengths keeps it upright to a stretched
// surface: with a scale of 2 along x, (1, 1, 0) becomes (0.5, 1, 0). The lower bound of 1e-20
// avoids dividing by zero on an axis scaled to nothing.
constexpr std::string_view LitVertexSource = R"(
layout(location = 0) in vec3 a_Position;
layout(location = 1) in vec3 a_Normal;
layout(location = 2) in vec4 a_Color;
layout(location = 3) in float a_CapSide;
layout(location = 4) in mat4 a_Model;
layout(location = 8) in float a_CapOffset;
uniform mat4 u_ViewProjection;
uniform vec3 u_CameraPosition;
// Shapes whose width and depth both reach this (m, squared) count as floors.
uniform float u_FloorExtentSquared;
out vec3 v_ToCamera;
#ifdef LIGHT_PER_VERTEX
out vec4 v_Lit;
// 1 on the tops of shapes wide enough to be floors (they wear the ground's tiles), else 0.
out float v_Floor;
#else
out vec3 v_Normal;
out vec4 v_Color;
#endif
void main()
{
    vec3 local = a_Position + vec3(0.0, a_CapSide * a_CapOffset, 0.0);
    vec4 world = a_Model * vec4(local, 1.0);
    // The model's linear part is a rotation times a scale along its axes (no shear), so its
    // inverse transpose is itself with each axis divided by that axis' squared length.
    mat3 linear = mat3(a_Model);
    vec3 axisLengthsSquared = vec3(dot(linear[0], linear[0]), dot(linear[1], linear[1]), dot(linear[2], linear[2]));
    vec3 normal = linear * (a_Normal / max(axisLengthsSquared, vec3(1e-20)));
    v_ToCamera = u_CameraPosition - world.xyz;
#ifdef LIGHT_PER_VERTEX
    vec4 base = u_Tint * a_Color;
    v_Lit = vec4(Light(normal, v_ToCamera, base.rgb), base.a);
    v_Floor = step(0.7, normalize(normal).y) * step(u_FloorExtentSquared, min(axisLengthsSquared.x, axisLengthsSquared.z));
#else
    v_Normal = normal;
    v_Color = a_Color;
#endif
    gl_Position = u_ViewProjection * world;
}
)";

// The lines between tiles lie where cell is a whole number: 2.9 and 3.1 are both 0.1 from the line
// at 3, and dividing by width turns that into pixels. near fades the pattern by a tile's size on
// screen: at 24 pixels a tile, width is 1/24 and near is 0.75; at 6 pixels it reaches 0, the lines
// are gone and the checker rests at its mean of 0.5. The world position comes from
// u_CameraPosition - v_ToCamera, which saves passing it separately.
constexpr std::string_view LitFragmentSource = R"(
in vec3 v_ToCamera;
#ifdef LIGHT_PER_VERTEX
in vec4 v_Lit;
in float v_Floor;
uniform vec3 u_CameraPosition;
// x: tiles per metre, y: how much the lines between tiles darken, z: how much every other tile
// darkens. Zero strengths: no tiles.
uniform vec3 u_GroundTiles;
// The brightness of the floor at world point p (x, z): a checker of tiles with thin lines between
// them, so that the ground visibly streams past a running character. Both fade to their average
// where a tile is only a few pixels across, instead of shimmering.
float FloorTiles(vec2 p)
{
    vec2 cell = p * u_GroundTiles.x;
    vec2 width = max(fwidth(cell), vec2(1e-4));
    vec2 fromLine = abs(fract(cell + 0.5) - 0.5) / width; // pixels to the nearest line
    float line = 1.0 - smoothstep(0.5, 1.5, min(fromLine.x, fromLine.y));
    float near = clamp(1.0 - 6.0 * max(width.x, width.y), 0.0, 1.0);
    float checker = mod(floor(cell.x) + floor(cell.y), 2.0);
    return 1.0 - u_GroundTiles.y * line * near - u_GroundTiles.z * mix(0.5, checker, near);
}
#else
in vec3 v_Normal;
in vec4 v_Color;
#endif
uniform vec3 u_FogColor;
// Fog = clamp(distance * x + y, 0, 1): 0 before its start, 1 from its end.
uniform vec2 u_Fog;
out vec4 o_Color;
void main()
{
#ifdef LIGHT_PER_VERTEX
    vec4 lit = v_Lit;
    if (v_Floor > 0.5) {
        lit.rgb *= FloorTiles((u_CameraPosition - v_ToCamera).xz);
    }
#else
    vec4 base = u_Tint * v_Color;
    vec4 lit = vec4(Light(v_Normal, v_ToCamera, base.rgb), base.a);
#endif
    float fog = clamp(length(v_ToCamera) * u_Fog.x + u_Fog.y, 0.0, 1.0);
    o_Color = vec4(mix(lit.rgb, u_FogColor, fog), lit.a);
}
)";

// Line vertices are already in world space, so there is no model matrix. Locations 0 and 2 match
// the position and colour slots that Initialize sets up for the line buffer.
constexpr std::string_view LineVertexSource = R"(
layout(location = 0) in vec3 a_Position;
layout(location = 2) in vec4 a_Color;
uniform mat4 u_ViewProjection;
out vec4 v_Color;
void main()
{
    v_Color = a_Color;
    gl_Position = u_ViewProjection * vec4(a_Position, 1.0);
}
)";

// Lines take neither light nor fog, so their colours stay as given at any distance.
constexpr std::string_view LineFragmentSource = R"(
in vec4 v_Color;
out vec4 o_Color;
void main()
{
    o_Color = v_Color;
}
)";

// The sky: a grid over the whole screen at the far plane, drawn after the opaque scene where
// nothing else is (its depth is the cleared one), shading from the camera's background colour at
// the horizon (the colour fog fades to, so far things melt into it) to the zenith's. The colour is
// worked out at the grid's corners and only interpolated between them: on a software rasteriser
// a per-pixel gradient costs about as much as the rest of the scene, and a grid this fine is
// within a few levels of the exact one everywhere.
constexpr std::string_view SkyVertexSource = R"(
uniform mat4 u_InverseViewProjection;
uniform vec3 u_CameraPosition;
uniform vec3 u_Horizon;
uniform vec3 u_Zenith;
// Columns and rows of the grid's cells; six corners (two triangles) per cell.
uniform vec2 u_Cells;
out vec3 v_Color;
const vec2 Corners[6] = vec2[6](vec2(0.0, 0.0), vec2(1.0, 0.0), vec2(1.0, 1.0), vec2(0.0, 0.0), vec2(1.0, 1.0), vec2(0.0, 1.0));
void main()
{
    int cell = gl_VertexID / 6;
    int columns = int(u_Cells.x);
    vec2 grid = vec2(float(cell - (cell / columns) * columns), float(cell / columns)) + Corners[gl_VertexID - cell * 6];
    vec2 corner = grid / u_Cells * 2.0 - 1.0;
    gl_Position = vec4(corner, 1.0, 1.0);
    vec4 far = u_InverseViewProjection * vec4(corner, 1.0, 1.0);
    vec3 direction = normalize(far.xyz / far.w - u_CameraPosition);
    float up = clamp(direction.y, 0.0, 1.0);
    v_Color = mix(u_Horizon, u_Zenith, sqrt(up));
}
)";

constexpr std::string_view SkyFragmentSource = R"(
in vec3 v_Color;
out vec4 o_Color;
void main()
{
    o_Color = vec4(v_Color, 1.0);
}
)";

// Cells of the sky's grid across and up the screen.
constexpr int SkyColumns = 8;
// The sky's colour depends on how high a direction points, which for a level camera changes mainly
// up the screen, so the grid is finer that way.
constexpr int SkyRows = 32;

// Ground decals: a square per decal lying flat a little above its centre, shaded round in the
// fragment stage (a soft blob fading out from the middle, or a ring with soft edges).
constexpr std::string_view DecalVertexSource = R"(
layout(location = 0) in vec2 a_Corner;
layout(location = 1) in vec4 a_CenterRadius;
layout(location = 2) in vec4 a_Color;
layout(location = 3) in float a_Inner;
uniform mat4 u_ViewProjection;
uniform vec3 u_CameraPosition;
out vec2 v_Local;
out vec4 v_Color;
out float v_Inner;
out vec3 v_ToCamera;
void main()
{
    vec3 world = a_CenterRadius.xyz + vec3(a_Corner.x, 0.0, a_Corner.y) * a_CenterRadius.w + vec3(0.0, 0.02, 0.0);
    v_Local = a_Corner;
    v_Color = a_Color;
    v_Inner = a_Inner;
    v_ToCamera = u_CameraPosition - world;
    gl_Position = u_ViewProjection * vec4(world, 1.0);
}
)";

// r is the distance from the centre in radii, so the square's corners, beyond 1, come out fully
// transparent. An inner radius above 0 selects the ring. With 0.8 and soft at its minimum of 0.02,
// the ring rises from 0.78 to 0.82, is full up to 0.96 and ends at 1. A blob is full up to 0.2 and
// at half strength at 0.6. Fog thins the mark instead of colouring it, because the ground beneath
// has already been fogged.
constexpr std::string_view DecalFragmentSource = R"(
in vec2 v_Local;
in vec4 v_Color;
in float v_Inner;
in vec3 v_ToCamera;
uniform vec2 u_Fog;
out vec4 o_Color;
void main()
{
    float r = length(v_Local);
    float soft = max(fwidth(r), 0.02);
    float blob = 1.0 - smoothstep(0.2, 1.0, r);
    float ring = smoothstep(v_Inner - soft, v_Inner + soft, r) * (1.0 - smoothstep(1.0 - 2.0 * soft, 1.0, r));
    float shape = v_Inner > 0.0 ? ring : blob;
    float fog = clamp(length(v_ToCamera) * u_Fog.x + u_Fog.y, 0.0, 1.0);
    o_Color = vec4(v_Color.rgb, v_Color.a * shape * (1.0 - fog));
}
)";

// Floats of one decal instance: centre, radius, colour, inner radius.
constexpr int DecalStride = 9;

// Interleaved floats of one vertex in a buffer: position, normal, colour.
constexpr int StaticMeshStride = 10;
// Position (3) and colour (4), without a normal. DrawLines checks it against the size of
// LineVertex.
constexpr int LineStride = 7;

// OpenGL ES contexts begin their version string with "OpenGL ES", desktop ones with the version
// number. The 9 is the length of that prefix, so whatever follows it is ignored.
bool ContextIsGles()
{
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    return version != nullptr && std::strncmp(version, "OpenGL ES", 9) == 0;
}

void SetColorUniform3(int location, const Color& color) { glUniform3f(location, color.r, color.g, color.b); }

// Static meshes have no array for the model slots: they read this constant during the draw.
void SetConstantModel(const glm::mat4& model)
{
    // One vec4 per column, as a mat4 attribute is fed through four consecutive slots. These values
    // belong to the context and not to a vertex array, so they hold for whichever array is bound
    // next, as long as it has no array enabled in these slots.
    for (GLuint column = 0; column < 4; ++column) {
        glVertexAttrib4fv(VertexSlots::Model + column, glm::value_ptr(model[static_cast<glm::length_t>(column)]));
    }
}

// The shaders' u_Fog: fog = clamp(distance * x + y, 0, 1), 0 before the fog's start, 1 from its end.
glm::vec2 FogTerms(const RenderSettings& settings)
{
    // An end that is not beyond the start would divide by zero or turn the fog around, so it
    // counts as no fog. With a start of 20 and an end of 120 the terms are 0.01 and -0.2, which
    // gives 0 at 20, 0.5 at 70 and 1 at 120.
    if (settings.FogEnabled && settings.FogEnd > settings.FogStart) {
        const float scale = 1.0f / (settings.FogEnd - settings.FogStart);
        return {scale, -settings.FogStart * scale};
    }
    return {0.0f, 0.0f};
}

// How tall (pixels) an object of 1 m looks from 1 m away through the camera, on a screen of
// height pixels.
float PixelsPerMetreAtOneMetre(const Camera& camera, int height)
{
    // The field of view is the vertical one, as in ProjectionMatrix. At 90 degrees the tangent of
    // half the angle is 1, so a screen 1080 pixels high gives 540.
    return static_cast<float>(height) / (2.0f * std::tan(camera.FieldOfView() * Mathf::Deg2Rad * 0.5f));
}

} // namespace

Renderer::Renderer() = default;

// Shutdown makes GL calls if the renderer is still initialised, so the context must then be
// current here too.
Renderer::~Renderer() { Shutdown(); }

// Returns true at once when already initialised. On failure m_Initialized stays false, so Render
// logs an error and draws nothing, and the call can be repeated.
bool Renderer::Initialize()
{
    if (m_Initialized) {
        return true;
    }
    if (glGetString(GL_VERSION) == nullptr) {
        Log::Error("Renderer.Initialize: there is no current OpenGL context");
        return false;
    }
    m_Gles = ContextIsGles();
    if (!BuildShaders()) {
        // Some programs may have been built before the one that failed. They have to be destroyed
        // here, because Shutdown returns early while m_Initialized is false.
        m_SmoothLit.Program.Destroy();
        m_FlatLit.Program.Destroy();
        m_LineShader.Destroy();
        m_SkyShader.Destroy();
        m_DecalShader.Destroy();
        return false;
    }
    m_Primitives.Build();

    glGenVertexArrays(1, &m_LineArray);
    glGenBuffers(1, &m_LineBuffer);
    // The order matters: attributes are recorded in the bound vertex array and refer to the buffer
    // bound at that moment.
    glBindVertexArray(m_LineArray);
    glBindBuffer(GL_ARRAY_BUFFER, m_LineBuffer);
    VertexSlots::SetAttribute(VertexSlots::Position, 3, LineStride, 0);
    // Offsets and strides are in floats: the colour starts after the three floats of the position.
    VertexSlots::SetAttribute(VertexSlots::Color, 4, LineStride, 3);
    glBindVertexArray(0);
    // DrawLines clears this vector each frame but keeps its storage, so frames within this size do
    // not allocate.
    m_Lines.reserve(16384);

    // This array stays without attributes, since the sky's vertex stage works from gl_VertexID
    // alone. A core profile context still needs some vertex array bound to draw.
    glGenVertexArrays(1, &m_SkyArray);
    BuildDecalArrays();

    m_Initialized = true;
    // Paired with the CountDrawer(false) in Shutdown. Both are reached only when m_Initialized
    // changes, so repeated calls of Initialize or Shutdown keep the count balanced.
    GroundDecal::CountDrawer(true);
    Log::Info("Renderer: {} ({})", reinterpret_cast<const char*>(glGetString(GL_VERSION)),
              reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    return true;
}

// Does nothing unless Initialize succeeded, which also makes a second call harmless. Needs the
// context to be current. Handles and capacities go back to zero so that a later Initialize starts
// from a clean state.
void Renderer::Shutdown()
{
    if (!m_Initialized) {
        return;
    }
    m_SmoothLit.Program.Destroy();
    m_FlatLit.Program.Destroy();
    m_LineShader.Destroy();
    m_Primitives.Destroy();
    for (StaticMeshUpload& upload : m_StaticMeshes) {
        DestroyMesh(upload.Mesh);
    }
    // With the entries gone, UploadedMesh finds nothing after a new Initialize and uploads each
    // mesh again when it is next drawn.
    m_StaticMeshes.clear();
    glDeleteBuffers(1, &m_LineBuffer);
    glDeleteVertexArrays(1, &m_LineArray);
    m_LineBuffer = 0;
    m_LineArray = 0;
    // The capacity describes the storage of the deleted buffer. Left as it was, DrawLines would
    // take a new, still empty buffer for one that is large enough and write into storage that was
    // never allocated.
    m_LineBufferCapacity = 0;
    m_SkyShader.Destroy();
    m_DecalShader.Destroy();
    glDeleteVertexArrays(1, &m_SkyArray);
    glDeleteVertexArrays(1, &m_DecalArray);
    glDeleteBuffers(1, &m_DecalCornerBuffer);
    glDeleteBuffers(1, &m_DecalInstanceBuffer);
    m_SkyArray = 0;
    m_DecalArray = 0;
    m_DecalCornerBuffer = 0;
    m_DecalInstanceBuffer = 0;
    m_DecalInstanceCapacity = 0;
    m_Initialized = false;
    GroundDecal::CountDrawer(false);
}

// The per-vertex variant is the per-pixel one with the define in front of both stages. Both need
// it, since it selects the values passed between them: v_Lit and v_Floor, or v_Normal and v_Color.
// It also has to come before the first #ifdef that tests it.
std::vector<ShaderSource> Renderer::ShaderSources()
{
    const std::string common(LitCommonSource);
    const std::string define(LightPerVertexDefine);
    const std::string litVertex = common + std::string(LitVertexSource);
    const std::string litFragment = common + std::string(LitFragmentSource);
    // In the order of the programs BuildShaders fills.
    return {
        {"lit per pixel", litVertex, litFragment},
        {"lit per vertex", define + litVertex, define + litFragment},
        {"line", std::string(LineVertexSource), std::string(LineFragmentSource)},
        {"sky", std::string(SkyVertexSource), std::string(SkyFragmentSource)},
        {"ground decal", std::string(DecalVertexSource), std::string(DecalFragmentSource)},
    };
}

// Builds the programs and looks up their uniforms. Stops at the first program that fails and
// leaves the earlier ones built; Initialize destroys them.
bool Renderer::BuildShaders()
{
    const std::vector<ShaderSource> sources = ShaderSources();
    const std::array<ShaderProgram*, 5> programs{&m_SmoothLit.Program, &m_FlatLit.Program, &m_LineShader,
                                                 &m_SkyShader, &m_DecalShader};
    // Sources and programs are matched by position alone, so a source added without its program,
    // or the other way round, is caught here before the loop indexes past an end.
    if (sources.size() != programs.size()) {
        Log::Error("Renderer: {} shader sources for {} programs", sources.size(), programs.size());
        return false;
    }
    for (std::size_t i = 0; i < programs.size(); ++i) {
        if (!programs[i]->Build(sources[i], m_Gles)) {
            return false;
        }
    }
    for (LitProgram* lit : {&m_SmoothLit, &m_FlatLit}) {
        const ShaderProgram& program = lit->Program;
        // The locations are looked up once here, so drawing never searches by name. The two
        // variants do not use the same uniforms: u_GroundTiles is declared only in the per-vertex
        // one, which SetFrameUniforms checks for.
        lit->Uniforms = LitUniforms{
            .ViewProjection = program.Uniform("u_ViewProjection"),
            .Tint = program.Uniform("u_Tint"),
            .LightDirection = program.Uniform("u_LightDirection"),
            .LightColor = program.Uniform("u_LightColor"),
            .SkyAmbient = program.Uniform("u_SkyAmbient"),
            .GroundAmbient = program.Uniform("u_GroundAmbient"),
            .CameraPosition = program.Uniform("u_CameraPosition"),
            .FogColor = program.Uniform("u_FogColor"),
            .Fog = program.Uniform("u_Fog"),
            .FloorExtentSquared = program.Uniform("u_FloorExtentSquared"),
            .GroundTiles = program.Uniform("u_GroundTiles"),
        };
    }
    m_LineViewProjection = m_LineShader.Uniform("u_ViewProjection");
    m_SkyInverseViewProjection = m_SkyShader.Uniform("u_InverseViewProjection");
    m_SkyCameraPosition = m_SkyShader.Uniform("u_CameraPosition");
    m_SkyHorizon = m_SkyShader.Uniform("u_Horizon");
    m_SkyZenith = m_SkyShader.Uniform("u_Zenith");
    m_SkyCells = m_SkyShader.Uniform("u_Cells");
    m_DecalViewProjection = m_DecalShader.Uniform("u_ViewProjection");
    m_DecalCameraPosition = m_DecalShader.Uniform("u_CameraPosition");
    m_DecalFog = m_DecalShader.Uniform("u_Fog");
    return true;
}

void Renderer::BuildDecalArrays()
{
    // The instances are copied to the buffer as raw bytes, so the struct has to be exactly these
    // floats with no padding.
    static_assert(sizeof(DecalInstance) == DecalStride * sizeof(float));
    // Two triangles covering the square from -1 to 1. The vertex stage multiplies the corners by
    // the radius and passes them on unscaled, as positions in radii.
    constexpr float corners[] = {-1.0f, -1.0f, 1.0f, -1.0f, 1.0f, 1.0f, -1.0f, -1.0f, 1.0f, 1.0f, -1.0f, 1.0f};
    glGenVertexArrays(1, &m_DecalArray);
    glGenBuffers(1, &m_DecalCornerBuffer);
    glGenBuffers(1, &m_DecalInstanceBuffer);
    glBindVertexArray(m_DecalArray);
    glBindBuffer(GL_ARRAY_BUFFER, m_DecalCornerBuffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof(corners), corners, GL_STATIC_DRAW);
    // Recorded while the corner buffer is bound; the instance attributes below are recorded
    // against the other buffer.
    VertexSlots::SetAttribute(0, 2, 2, 0);
    glBindBuffer(GL_ARRAY_BUFFER, m_DecalInstanceBuffer);
    // These are the decal shader's own locations, not those of VertexSlots. Centre and radius
    // share the first vec4, the colour starts at float 4 and the inner radius at float 8, which
    // fills the 9 floats of DecalStride.
    const GLuint slots[] = {1, 2, 3};
    const int components[] = {4, 4, 1};
    const int offsets[] = {0, 4, 8};
    for (int i = 0; i < 3; ++i) {
        VertexSlots::SetAttribute(slots[i], components[i], DecalStride, offsets[i]);
        // A divisor of 1 moves on once per decal instead of once per vertex, so all six corners of
        // a square read the same instance.
        glVertexAttribDivisor(slots[i], 1);
    }
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    m_Decals.reserve(64);
}


// Resetting the mesh to its empty state prevents its names from being deleted twice and makes a
// later upload create new ones.
void Renderer::DestroyMesh(GpuMesh& mesh)
{
    if (mesh.VertexArray != 0) {
        glDeleteVertexArrays(1, &mesh.VertexArray);
    }
    if (mesh.VertexBuffer != 0) {
        glDeleteBuffers(1, &mesh.VertexBuffer);
    }
    mesh = GpuMesh{};
}

void Renderer::Render(const Camera* camera, int width, int height)
{
    // Cleared before the early returns, so a frame that is not drawn reports zeros and not the
    // numbers of the last one.
    m_Stats = RenderStats{};
    if (!m_Initialized) {
        Log::Error("Renderer.Render: not initialised");
        return;
    }
    if (width <= 0 || height <= 0) {
        return;
    }
    // Without a camera the screen is still cleared, to black, so no old picture stays visible.
    BeginFrame(camera != nullptr ? camera->BackgroundColor() : Color::Black(), width, height);
    // Runs before the camera check, so buffers of destroyed components are freed even while there
    // is nothing to look through.
    ReleaseOrphanedMeshes();
    if (camera == nullptr) {
        return;
    }
    const glm::mat4 viewProjection =
        ViewProjectionMatrix(*camera, static_cast<float>(width) / static_cast<float>(height));
    // Uniform values belong to a program, so both lit programs are set up once here. The passes
    // then just switch between them.
    SetFrameUniforms(m_SmoothLit, *camera, glm::value_ptr(viewProjection));
    SetFrameUniforms(m_FlatLit, *camera, glm::value_ptr(viewProjection));
    // Has to come before DrawOpaque and DrawTranslucent, which both draw from the batches gathered
    // here.
    m_Primitives.Gather(camera->GetTransform().Position(), PixelsPerMetreAtOneMetre(*camera, height));
    DrawOpaque();
    // A sky colour with alpha 0 switches the sky off for this camera, leaving the clear colour.
    // The pass follows the opaque one, whose depth tells it which pixels are still uncovered.
    if (m_Settings.SkyEnabled && camera->SkyColor().a > 0.0f) {
        // Takes the corners of the sky's grid from the screen back into the world, to find the
        // direction seen through each.
        const glm::mat4 inverse = glm::inverse(viewProjection);
        DrawSky(*camera, glm::value_ptr(inverse));
    }
    if (m_Settings.DecalsEnabled) {
        // After the opaque pass, because the marks blend with the floor already on the screen, and
        // before the translucent surfaces, which may lie over them.
        DrawDecals(*camera, glm::value_ptr(viewProjection));
    }
    DrawTranslucent();
    DrawLines(*camera, glm::value_ptr(viewProjection));
    glBindVertexArray(0);
    glUseProgram(0);
}

// Sets the state the passes rely on instead of trusting what other code left behind. This has to
// happen before glClear: the scissor test would limit the cleared area, and a depth mask left off
// would keep the old depth. Culling is off because the winding of the triangles is not relied on;
// Light turns normals towards the camera instead.
void Renderer::BeginFrame(const Color& clearColor, int width, int height)
{
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width, height);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glClearColor(clearColor.r, clearColor.g, clearColor.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// Leaves this program bound. It is called for both lit programs, so a uniform added here must be
// in both or be checked for, as the tiles are.
void Renderer::SetFrameUniforms(const LitProgram& lit, const Camera& camera, const float* viewProjection)
{
    const LitUniforms& uniforms = lit.Uniforms;
    glUseProgram(lit.Program.Id());
    glUniformMatrix4fv(uniforms.ViewProjection, 1, GL_FALSE, viewProjection);
    Vector3 light = m_Settings.LightDirection.Normalized();
    // A direction without length would give no diffuse light at all, so the light then shines
    // straight down.
    if (light == Vector3::Zero()) {
        light = Vector3::Down();
    }
    glUniform3f(uniforms.LightDirection, light.x, light.y, light.z);
    SetColorUniform3(uniforms.LightColor, m_Settings.LightColor);
    SetColorUniform3(uniforms.SkyAmbient, m_Settings.SkyAmbient);
    SetColorUniform3(uniforms.GroundAmbient, m_Settings.GroundAmbient);
    const Vector3 eye = camera.GetTransform().Position();
    glUniform3f(uniforms.CameraPosition, eye.x, eye.y, eye.z);
    SetColorUniform3(uniforms.FogColor, camera.BackgroundColor());
    const glm::vec2 fog = FogTerms(m_Settings);
    glUniform2f(uniforms.Fog, fog.x, fog.y);
    // Negative in the per-pixel variant, which has no tiles.
    if (uniforms.GroundTiles >= 0) {
        // The shader wants tiles per metre, so the size is inverted: tiles of 2 m give 0.5. Sizes
        // of zero or less count as 1 m, which keeps the division valid.
        const float tile = m_Settings.FloorTileSize > 0.0f ? m_Settings.FloorTileSize : 1.0f;
        const bool tiled = m_Settings.FloorTilesEnabled;
        glUniform3f(uniforms.GroundTiles, 1.0f / tile, tiled ? m_Settings.FloorLineShade : 0.0f,
                    tiled ? m_Settings.FloorCheckerShade : 0.0f);
    }
    // Without tiles no surface counts as a floor, so that no pixel pays for them.
    const float floorExtent = m_Settings.FloorTilesEnabled ? m_Settings.FloorMinExtent * m_Settings.FloorMinExtent : 1e30f;
    // Squared, because the shader compares it with squared axis lengths and so needs no square
    // root: a minimum extent of 4 m is passed as 16.
    glUniform1f(uniforms.FloorExtentSquared, floorExtent);
    // Primitives take their colour from each instance; static meshes set their own tint.
    glUniform4f(uniforms.Tint, 1.0f, 1.0f, 1.0f, 1.0f);
}

void Renderer::DrawOpaque()
{
    using Group = PrimitiveBatches::Group;
    // Opaque surfaces need no blending, which spares reading back every pixel they cover.
    glDisable(GL_BLEND);
    // Constants of the slots that only capsules and primitives feed.
    glVertexAttrib1f(VertexSlots::CapSide, 0.0f);
    // The vertex stage adds CapSide times CapOffset to the height, so a value left over from
    // elsewhere would shift shapes that have no ends to move.
    glVertexAttrib1f(VertexSlots::CapOffset, 0.0f);
    // Round shapes first: they are mostly characters standing in front of the map's flat faces,
    // whose hidden pixels the depth test then skips before shading.
    if (m_Primitives.HasInstances(Group::RoundOpaque)) {
        // The check spares a change of program when there is nothing round to draw.
        glUseProgram(m_SmoothLit.Program.Id());
        m_Primitives.Draw(Group::RoundOpaque, m_Stats);
    }
    // Bound without a check, because DrawStaticMeshes sets the tint on whichever program is
    // current and relies on it being this one.
    glUseProgram(m_FlatLit.Program.Id());
    m_Primitives.Draw(Group::FlatOpaque, m_Stats);
    DrawStaticMeshes(false);
}

void Renderer::DrawTranslucent()
{
    using Group = PrimitiveBatches::Group;
    // After everything opaque, so that what they let through is there to be seen.
    glEnable(GL_BLEND);
    if (m_Primitives.HasInstances(Group::RoundTranslucent)) {
        glUseProgram(m_SmoothLit.Program.Id());
        m_Primitives.Draw(Group::RoundTranslucent, m_Stats);
    }
    // The sky, the decals or the round shapes may have left another program bound, and
    // DrawStaticMeshes again depends on this one.
    glUseProgram(m_FlatLit.Program.Id());
    m_Primitives.Draw(Group::FlatTranslucent, m_Stats);
    // Picks the meshes that the call in DrawOpaque left out.
    DrawStaticMeshes(true);
}

void Renderer::DrawSky(const Camera& camera, const float* inverseViewProjection)
{
    // Only where the depth is still the cleared one: the sky costs the pixels nothing covers.
    glDisable(GL_BLEND);
    // The grid lies at depth 1, exactly the cleared value. GL_LESS would reject it everywhere;
    // GL_LEQUAL lets it through where nothing has been drawn.
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glUseProgram(m_SkyShader.Id());
    glUniformMatrix4fv(m_SkyInverseViewProjection, 1, GL_FALSE, inverseViewProjection);
    const Vector3 eye = camera.GetTransform().Position();
    glUniform3f(m_SkyCameraPosition, eye.x, eye.y, eye.z);
    SetColorUniform3(m_SkyHorizon, camera.BackgroundColor());
    SetColorUniform3(m_SkyZenith, camera.SkyColor());
    // The shader works out each vertex's cell from these numbers, so they must agree with the
    // vertex count of the draw below: 8 * 32 * 6 = 1536.
    glUniform2f(m_SkyCells, static_cast<float>(SkyColumns), static_cast<float>(SkyRows));
    glBindVertexArray(m_SkyArray);
    // Part of the background, like the clear: not counted among the scene's draws.
    glDrawArrays(GL_TRIANGLES, 0, SkyColumns * SkyRows * 6);
    // The passes that follow expect the depth state that BeginFrame set.
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
}

// Collects the marks of all visible decals and draws them in one instanced call.
void Renderer::DrawDecals(const Camera& camera, const float* viewProjection)
{
    m_Decals.clear();
    GroundDecal::Mark mark;
    for (const GroundDecal* decal : GroundDecal::Visible()) {
        // A decal that finds no place is left out of this frame. mark is reused from one decal to
        // the next, so it is read only after Place has returned true.
        if (!decal->Place(mark)) {
            continue;
        }
        // The order of the values is the order of the floats that BuildDecalArrays describes to
        // GL.
        m_Decals.push_back({{mark.Center.x, mark.Center.y, mark.Center.z}, mark.Radius, mark.Tint, mark.InnerRadius});
    }
    if (m_Decals.empty()) {
        return;
    }
    const std::size_t bytes = m_Decals.size() * sizeof(DecalInstance);
    glBindBuffer(GL_ARRAY_BUFFER, m_DecalInstanceBuffer);
    // The capacity only grows. Asking for new storage each frame lets the driver hand out fresh
    // memory instead of waiting for a draw that still reads the old one. After a frame of 40
    // decals, one of 10 still asks for 40 * 36 = 1440 bytes but writes just 360.
    m_DecalInstanceCapacity = std::max(m_DecalInstanceCapacity, bytes);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_DecalInstanceCapacity), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), m_Decals.data());
    // Over the floor they lie on, under whatever stands on it; they leave the depth alone so that
    // overlapping marks blend rather than cut each other.
    glEnable(GL_BLEND);
    glDepthMask(GL_FALSE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Negative values pull the marks towards the viewer in depth. Together with the small lift in
    // the vertex stage this keeps them from flickering against the floor they lie on.
    glPolygonOffset(-1.0f, -4.0f);
    glUseProgram(m_DecalShader.Id());
    glUniformMatrix4fv(m_DecalViewProjection, 1, GL_FALSE, viewProjection);
    const Vector3 eye = camera.GetTransform().Position();
    glUniform3f(m_DecalCameraPosition, eye.x, eye.y, eye.z);
    const glm::vec2 fog = FogTerms(m_Settings);
    glUniform2f(m_DecalFog, fog.x, fog.y);
    glBindVertexArray(m_DecalArray);
    const auto count = static_cast<GLsizei>(m_Decals.size());
    glDrawArraysInstanced(GL_TRIANGLES, 0, 6, count);
    ++m_Stats.DrawCalls;
    // Two triangles to each square.
    m_Stats.Triangles += 2 * count;
    m_Stats.Decals += count;
    // The offset and the depth mask are put back for the translucent pass. Blending may stay on,
    // since each pass sets it for itself.
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDepthMask(GL_TRUE);
}

// Draws the visible static meshes of one kind, with a draw call each. m_FlatLit must be the
// current program, as the tint is set on whichever program is bound.
void Renderer::DrawStaticMeshes(bool translucent)
{
    bool tinted = false;
    for (StaticMeshRenderer* renderer : StaticMeshRenderer::Visible()) {
        // Equal values mean that the mesh belongs to the other pass: an opaque mesh is skipped
        // when translucent is true, a translucent one when it is false.
        if (renderer->IsOpaque() == translucent) {
            continue;
        }
        // May create or refill buffers and so change the bound vertex array, which is why the
        // array is bound further down. The reference points into m_StaticMeshes and is not kept
        // beyond this iteration, as the next call may add an entry.
        const GpuMesh& mesh = UploadedMesh(*renderer);
        // A mesh without corners is neither drawn nor counted.
        if (mesh.Count == 0) {
            continue;
        }
        const Color& tint = renderer->GetColor();
        glUniform4f(m_FlatLit.Uniforms.Tint, tint.r, tint.g, tint.b, tint.a);
        tinted = true;
        SetConstantModel(LocalToWorldMatrix(*renderer));
        glBindVertexArray(mesh.VertexArray);
        glDrawArrays(GL_TRIANGLES, 0, mesh.Count);
        ++m_Stats.Shapes;
        ++m_Stats.DrawCalls;
        m_Stats.Triangles += mesh.Count / 3;
    }
    // Primitives share this program and expect a white tint. Without the reset, the flat
    // translucent shapes drawn later in the frame would take the colour of the last static mesh.
    if (tinted) {
        glUniform4f(m_FlatLit.Uniforms.Tint, 1.0f, 1.0f, 1.0f, 1.0f);
    }
}

// Finds the GPU copy of a component's mesh, creating it on first use and refilling it when the
// component's version has changed. Otherwise it returns the stored copy without touching GL. The
// search is linear in the number of uploaded meshes.
const Renderer::GpuMesh& Renderer::UploadedMesh(StaticMeshRenderer& renderer)
{
    const WeakHandle<StaticMeshRenderer> owner(&renderer);
    StaticMeshUpload* upload = nullptr;
    for (StaticMeshUpload& entry : m_StaticMeshes) {
        if (entry.Owner == owner) {
            upload = &entry;
            break;
        }
    }
    if (upload == nullptr) {
        upload = &m_StaticMeshes.emplace_back();
        upload->Owner = owner;
        upload->Version = renderer.Version() + 1; // forces the first upload
    }
    if (upload->Version == renderer.Version()) {
        return upload->Mesh;
    }

    upload->Version = renderer.Version();
    const std::vector<StaticMeshRenderer::Corner>& corners = renderer.Corners();
    std::vector<float> vertices;
    vertices.reserve(corners.size() * StaticMeshStride);
    for (const StaticMeshRenderer::Corner& corner : corners) {
        // Ten floats per corner, in the order of the attribute offsets below: position at 0,
        // normal at 3, colour at 6.
        vertices.insert(vertices.end(), {corner.Position.x, corner.Position.y, corner.Position.z, corner.Normal.x,
                                         corner.Normal.y, corner.Normal.z, corner.Tint.r, corner.Tint.g,
                                         corner.Tint.b, corner.Tint.a});
    }
    GpuMesh& mesh = upload->Mesh;
    // Done once per mesh. The vertex array refers to the buffer by name, so refilling the buffer
    // later leaves the attributes valid.
    if (mesh.VertexArray == 0) {
        glGenVertexArrays(1, &mesh.VertexArray);
        glGenBuffers(1, &mesh.VertexBuffer);
        glBindVertexArray(mesh.VertexArray);
        glBindBuffer(GL_ARRAY_BUFFER, mesh.VertexBuffer);
        VertexSlots::SetAttribute(VertexSlots::Position, 3, StaticMeshStride, 0);
        VertexSlots::SetAttribute(VertexSlots::Normal, 3, StaticMeshStride, 3);
        VertexSlots::SetAttribute(VertexSlots::Color, 4, StaticMeshStride, 6);
        // The model matrix and the capsule slots read constants set for each draw.
    }
    // Needed even right after the branch above is skipped, since then nothing has bound this
    // buffer yet. glBufferData replaces the whole storage, so the new version may be larger or
    // smaller than the old.
    glBindBuffer(GL_ARRAY_BUFFER, mesh.VertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)), vertices.data(),
                 GL_STATIC_DRAW);
    // Counts vertices, as glDrawArrays expects; the statistics divide it by 3.
    mesh.Count = static_cast<int>(corners.size());
    return mesh;
}

// Frees the meshes whose component no longer exists. The GL objects are deleted first, while the
// entries still hold their names, and the entries are removed afterwards.
void Renderer::ReleaseOrphanedMeshes()
{
    for (StaticMeshUpload& upload : m_StaticMeshes) {
        if (!upload.Owner) {
            DestroyMesh(upload.Mesh);
        }
    }
    std::erase_if(m_StaticMeshes, [](const StaticMeshUpload& upload) { return !upload.Owner; });
}

void Renderer::AppendGrid(const Camera& camera)
{
    // Spacing and line count fall back to 1 when they are not positive, as the spacing is divided
    // by below.
    const float spacing = m_Settings.GridSpacing > 0.0f ? m_Settings.GridSpacing : 1.0f;
    const int half = m_Settings.GridHalfLineCount > 0 ? m_Settings.GridHalfLineCount : 1;
    const Vector3 eye = camera.GetTransform().Position();
    // Centred on the grid line nearest below the camera, so the grid seems fixed to the ground.
    const float originX = std::floor(eye.x / spacing) * spacing;
    // With a spacing of 2 and the eye at 7.6, floor(3.8) * 2 puts the centre at 6. The grid moves
    // on in whole steps, so its lines keep their places in the world.
    const float originZ = std::floor(eye.z / spacing) * spacing;
    const float extent = spacing * static_cast<float>(half);
    // Both ends are included, so the outermost lines close the square. A half count of 20 gives 41
    // steps with two lines each: 82 lines, or 164 vertices.
    for (int i = -half; i <= half; ++i) {
        const float offset = spacing * static_cast<float>(i);
        m_Lines.push_back({{originX + offset, 0.0f, originZ - extent}, m_Settings.GridColor});
        m_Lines.push_back({{originX + offset, 0.0f, originZ + extent}, m_Settings.GridColor});
        m_Lines.push_back({{originX - extent, 0.0f, originZ + offset}, m_Settings.GridColor});
        m_Lines.push_back({{originX + extent, 0.0f, originZ + offset}, m_Settings.GridColor});
    }
}

// Rebuilds the list of lines from the grid and the debug shapes each frame and draws it last. The
// lines are still tested against the scene's depth, and they are not counted in m_Stats.
void Renderer::DrawLines(const Camera& camera, const float* viewProjection)
{
    m_Lines.clear();
    if (m_Settings.GridEnabled) {
        AppendGrid(camera);
    }
    if (m_Settings.DebugShapesEnabled) {
        DebugDraw::CollectLines(m_Lines);
    }
    if (m_Lines.empty()) {
        return;
    }
    static_assert(sizeof(LineVertex) == LineStride * sizeof(float));
    const std::size_t bytes = m_Lines.size() * sizeof(LineVertex);
    glBindVertexArray(m_LineArray);
    glBindBuffer(GL_ARRAY_BUFFER, m_LineBuffer);
    // Storage is replaced only when the lines no longer fit, and then at twice the size needed:
    // 1000 vertices of 28 bytes ask for 56000 bytes, enough for up to 2000 in later frames. The
    // capacity starts at 0, so the first lines drawn always allocate.
    if (bytes > m_LineBufferCapacity) {
        m_LineBufferCapacity = bytes * 2;
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_LineBufferCapacity), nullptr, GL_DYNAMIC_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), m_Lines.data());
    glEnable(GL_BLEND);
    glUseProgram(m_LineShader.Id());
    glUniformMatrix4fv(m_LineViewProjection, 1, GL_FALSE, viewProjection);
    glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(m_Lines.size()));
}

// Reads the default framebuffer, so call it after Render and before the buffers are swapped: the
// contents of the back buffer are undefined after a swap.
bool Renderer::WriteScreenshot(const std::filesystem::path& path, int width, int height) const
{
    if (width <= 0 || height <= 0) {
        Log::Error("Renderer.WriteScreenshot: nothing to read in a {} x {} viewport", width, height);
        return false;
    }
    const auto w = static_cast<std::size_t>(width);
    const auto h = static_cast<std::size_t>(height);
    std::vector<std::uint8_t> rgba(w * h * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // Makes each row exactly width * 4 bytes, as the copy below assumes, whatever alignment was
    // set before.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());

    // GL's rows start at the bottom; PNG's at the top. Alpha is dropped: the picture is opaque.
    std::vector<std::uint8_t> rgb(w * h * 3);
    for (std::size_t y = 0; y < h; ++y) {
        // Turns the picture over: with three rows, row 0 of the output comes from row 2 of what GL
        // returned.
        const std::uint8_t* from = rgba.data() + (h - 1 - y) * w * 4;
        std::uint8_t* to = rgb.data() + y * w * 3;
        for (std::size_t x = 0; x < w; ++x) {
            to[x * 3 + 0] = from[x * 4 + 0];
            to[x * 3 + 1] = from[x * 4 + 1];
            to[x * 3 + 2] = from[x * 4 + 2];
        }
    }
    std::error_code error;
    if (path.has_parent_path()) {
        // The error is not checked here. If the directory could not be made, writing the file
        // fails below and is reported there.
        std::filesystem::create_directories(path.parent_path(), error);
    }
    // The last argument is the length of a row in bytes, without padding. A result of 0 means
    // failure.
    if (stbi_write_png(path.string().c_str(), width, height, 3, rgb.data(), width * 3) == 0) {
        Log::Error("Renderer.WriteScreenshot: cannot write \"{}\"", path.string());
        return false;
    }
    Log::Info("Screenshot written to \"{}\" ({} x {})", path.string(), width, height);
    return true;
}

} // namespace engine
