#include "engine/render/Renderer.h"

#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/math/GlmConvert.h"
#include "engine/render/Camera.h"
#include "engine/render/GL.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/PrimitiveGeometry.h"
#include "engine/render/StaticMeshRenderer.h"

#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <stb_image_write.h>

#include <cmath>
#include <cstring>
#include <string_view>

namespace engine {

namespace {

// Vertex attribute slots shared by every program.
constexpr GLuint PositionSlot = 0;
constexpr GLuint NormalSlot = 1;
constexpr GLuint ColorSlot = 2;

constexpr std::string_view LitVertexSource = R"(
layout(location = 0) in vec3 a_Position;
layout(location = 1) in vec3 a_Normal;
layout(location = 2) in vec4 a_Color;
uniform mat4 u_Model;
uniform mat3 u_NormalMatrix;
uniform mat4 u_ViewProjection;
out vec3 v_WorldPosition;
out vec3 v_Normal;
out vec4 v_Color;
void main()
{
    vec4 world = u_Model * vec4(a_Position, 1.0);
    v_WorldPosition = world.xyz;
    v_Normal = u_NormalMatrix * a_Normal;
    v_Color = a_Color;
    gl_Position = u_ViewProjection * world;
}
)";

constexpr std::string_view LitFragmentSource = R"(
in vec3 v_WorldPosition;
in vec3 v_Normal;
in vec4 v_Color;
uniform vec4 u_Tint;
uniform vec3 u_LightDirection;
uniform vec3 u_LightColor;
uniform vec3 u_SkyAmbient;
uniform vec3 u_GroundAmbient;
uniform vec3 u_CameraPosition;
uniform vec3 u_FogColor;
uniform vec2 u_FogRange;
out vec4 o_Color;
void main()
{
    vec3 toCamera = u_CameraPosition - v_WorldPosition;
    vec3 normal = normalize(v_Normal);
    // Light the side the camera sees, whatever the winding of the triangle.
    if (dot(normal, toCamera) < 0.0) {
        normal = -normal;
    }
    float diffuse = max(dot(normal, -u_LightDirection), 0.0);
    vec3 ambient = mix(u_GroundAmbient, u_SkyAmbient, 0.5 + 0.5 * normal.y);
    vec4 base = u_Tint * v_Color;
    vec3 lit = base.rgb * (ambient + u_LightColor * diffuse);
    float fog = 0.0;
    if (u_FogRange.y > u_FogRange.x) {
        fog = clamp((length(toCamera) - u_FogRange.x) / (u_FogRange.y - u_FogRange.x), 0.0, 1.0);
    }
    o_Color = vec4(mix(lit, u_FogColor, fog), base.a);
}
)";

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

constexpr std::string_view LineFragmentSource = R"(
in vec4 v_Color;
out vec4 o_Color;
void main()
{
    o_Color = v_Color;
}
)";

// Interleaved floats of one vertex in a buffer: position, normal, colour.
constexpr int StaticMeshStride = 10;
constexpr int LineStride = 7;

bool ContextIsGles()
{
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    return version != nullptr && std::strncmp(version, "OpenGL ES", 9) == 0;
}

void SetAttribute(GLuint slot, int components, int strideFloats, int offsetFloats)
{
    glEnableVertexAttribArray(slot);
    glVertexAttribPointer(slot, components, GL_FLOAT, GL_FALSE, strideFloats * static_cast<GLsizei>(sizeof(float)),
                          reinterpret_cast<const void*>(static_cast<std::uintptr_t>(offsetFloats) * sizeof(float)));
}

void SetColorUniform3(int location, const Color& color) { glUniform3f(location, color.r, color.g, color.b); }

} // namespace

Renderer::Renderer() = default;

Renderer::~Renderer() { Shutdown(); }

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
        m_LitShader.Destroy();
        m_LineShader.Destroy();
        return false;
    }
    BuildPrimitives();

    glGenVertexArrays(1, &m_LineArray);
    glGenBuffers(1, &m_LineBuffer);
    glBindVertexArray(m_LineArray);
    glBindBuffer(GL_ARRAY_BUFFER, m_LineBuffer);
    SetAttribute(PositionSlot, 3, LineStride, 0);
    SetAttribute(ColorSlot, 4, LineStride, 3);
    glBindVertexArray(0);
    m_Lines.reserve(16384);

    m_Initialized = true;
    Log::Info("Renderer: {} ({})", reinterpret_cast<const char*>(glGetString(GL_VERSION)),
              reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    return true;
}

void Renderer::Shutdown()
{
    if (!m_Initialized) {
        return;
    }
    m_LitShader.Destroy();
    m_LineShader.Destroy();
    DestroyMesh(m_Box);
    DestroyMesh(m_Sphere);
    DestroyMesh(m_Cylinder);
    for (StaticMeshUpload& upload : m_StaticMeshes) {
        DestroyMesh(upload.Mesh);
    }
    m_StaticMeshes.clear();
    glDeleteBuffers(1, &m_LineBuffer);
    glDeleteVertexArrays(1, &m_LineArray);
    m_LineBuffer = 0;
    m_LineArray = 0;
    m_LineBufferCapacity = 0;
    m_Initialized = false;
}

bool Renderer::BuildShaders()
{
    if (!m_LitShader.Build("lit", m_Gles, LitVertexSource, LitFragmentSource) ||
        !m_LineShader.Build("line", m_Gles, LineVertexSource, LineFragmentSource)) {
        return false;
    }
    m_Lit = LitUniforms{
        .Model = m_LitShader.Uniform("u_Model"),
        .NormalMatrix = m_LitShader.Uniform("u_NormalMatrix"),
        .ViewProjection = m_LitShader.Uniform("u_ViewProjection"),
        .Tint = m_LitShader.Uniform("u_Tint"),
        .LightDirection = m_LitShader.Uniform("u_LightDirection"),
        .LightColor = m_LitShader.Uniform("u_LightColor"),
        .SkyAmbient = m_LitShader.Uniform("u_SkyAmbient"),
        .GroundAmbient = m_LitShader.Uniform("u_GroundAmbient"),
        .CameraPosition = m_LitShader.Uniform("u_CameraPosition"),
        .FogColor = m_LitShader.Uniform("u_FogColor"),
        .FogRange = m_LitShader.Uniform("u_FogRange"),
    };
    m_LineViewProjection = m_LineShader.Uniform("u_ViewProjection");
    return true;
}

void Renderer::BuildPrimitives()
{
    const auto upload = [](const MeshData& data) {
        std::vector<float> vertices;
        vertices.reserve(data.Positions.size() * 6);
        for (std::size_t i = 0; i < data.Positions.size(); ++i) {
            const Vector3& p = data.Positions[i];
            const Vector3& n = data.Normals[i];
            vertices.insert(vertices.end(), {p.x, p.y, p.z, n.x, n.y, n.z});
        }
        GpuMesh mesh;
        glGenVertexArrays(1, &mesh.VertexArray);
        glGenBuffers(1, &mesh.VertexBuffer);
        glGenBuffers(1, &mesh.IndexBuffer);
        glBindVertexArray(mesh.VertexArray);
        glBindBuffer(GL_ARRAY_BUFFER, mesh.VertexBuffer);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)), vertices.data(),
                     GL_STATIC_DRAW);
        SetAttribute(PositionSlot, 3, 6, 0);
        SetAttribute(NormalSlot, 3, 6, 3);
        // No colour array: the slot reads the constant set before drawing.
        glDisableVertexAttribArray(ColorSlot);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.IndexBuffer);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.Indices.size() * sizeof(std::uint32_t)),
                     data.Indices.data(), GL_STATIC_DRAW);
        glBindVertexArray(0);
        mesh.Count = static_cast<int>(data.Indices.size());
        return mesh;
    };
    m_Box = upload(PrimitiveGeometry::Box());
    m_Sphere = upload(PrimitiveGeometry::Sphere());
    m_Cylinder = upload(PrimitiveGeometry::Cylinder());
}

void Renderer::DestroyMesh(GpuMesh& mesh)
{
    if (mesh.VertexArray != 0) {
        glDeleteVertexArrays(1, &mesh.VertexArray);
    }
    if (mesh.VertexBuffer != 0) {
        glDeleteBuffers(1, &mesh.VertexBuffer);
    }
    if (mesh.IndexBuffer != 0) {
        glDeleteBuffers(1, &mesh.IndexBuffer);
    }
    mesh = GpuMesh{};
}

void Renderer::Render(const Camera* camera, int width, int height)
{
    m_DrawnLastFrame = 0;
    if (!m_Initialized) {
        Log::Error("Renderer.Render: not initialised");
        return;
    }
    if (width <= 0 || height <= 0) {
        return;
    }
    BeginFrame(camera != nullptr ? camera->BackgroundColor() : Color::Black(), width, height);
    ReleaseOrphanedMeshes();
    if (camera == nullptr) {
        return;
    }
    const glm::mat4 viewProjection =
        camera->ViewProjectionMatrix(static_cast<float>(width) / static_cast<float>(height));
    SetFrameUniforms(*camera, glm::value_ptr(viewProjection));
    DrawPrimitives();
    DrawStaticMeshes();
    DrawLines(*camera, glm::value_ptr(viewProjection));
    glBindVertexArray(0);
    glUseProgram(0);
}

void Renderer::BeginFrame(const Color& clearColor, int width, int height)
{
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width, height);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glClearColor(clearColor.r, clearColor.g, clearColor.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void Renderer::SetFrameUniforms(const Camera& camera, const float* viewProjection)
{
    glUseProgram(m_LitShader.Id());
    glUniformMatrix4fv(m_Lit.ViewProjection, 1, GL_FALSE, viewProjection);
    Vector3 light = m_Settings.LightDirection.Normalized();
    if (light == Vector3::Zero()) {
        light = Vector3::Down();
    }
    glUniform3f(m_Lit.LightDirection, light.x, light.y, light.z);
    SetColorUniform3(m_Lit.LightColor, m_Settings.LightColor);
    SetColorUniform3(m_Lit.SkyAmbient, m_Settings.SkyAmbient);
    SetColorUniform3(m_Lit.GroundAmbient, m_Settings.GroundAmbient);
    const Vector3 eye = camera.GetTransform().Position();
    glUniform3f(m_Lit.CameraPosition, eye.x, eye.y, eye.z);
    SetColorUniform3(m_Lit.FogColor, camera.BackgroundColor());
    if (m_Settings.FogEnabled) {
        glUniform2f(m_Lit.FogRange, m_Settings.FogStart, m_Settings.FogEnd);
    } else {
        glUniform2f(m_Lit.FogRange, 0.0f, 0.0f);
    }
}

void Renderer::DrawPrimitives()
{
    // The colour slot has no array for primitives: every vertex reads white.
    glVertexAttrib4f(ColorSlot, 1.0f, 1.0f, 1.0f, 1.0f);
    glm::mat4 parts[3];
    for (const MeshRenderer* renderer : MeshRenderer::Visible()) {
        const Color& tint = renderer->GetColor();
        glUniform4f(m_Lit.Tint, tint.r, tint.g, tint.b, tint.a);
        const int count = renderer->PartMatrices(parts);
        for (int i = 0; i < count; ++i) {
            const GpuMesh* mesh = &m_Box;
            switch (renderer->Shape()) {
            case PrimitiveShape::Box:
                mesh = &m_Box;
                break;
            case PrimitiveShape::Sphere:
                mesh = &m_Sphere;
                break;
            case PrimitiveShape::Cylinder:
                mesh = &m_Cylinder;
                break;
            case PrimitiveShape::Capsule:
                mesh = i == 0 ? &m_Cylinder : &m_Sphere;
                break;
            }
            const glm::mat3 normalMatrix = glm::inverseTranspose(glm::mat3(parts[i]));
            glUniformMatrix4fv(m_Lit.Model, 1, GL_FALSE, glm::value_ptr(parts[i]));
            glUniformMatrix3fv(m_Lit.NormalMatrix, 1, GL_FALSE, glm::value_ptr(normalMatrix));
            glBindVertexArray(mesh->VertexArray);
            glDrawElements(GL_TRIANGLES, mesh->Count, GL_UNSIGNED_INT, nullptr);
            ++m_DrawnLastFrame;
        }
    }
}

void Renderer::DrawStaticMeshes()
{
    for (StaticMeshRenderer* renderer : StaticMeshRenderer::Visible()) {
        const GpuMesh& mesh = UploadedMesh(*renderer);
        if (mesh.Count == 0) {
            continue;
        }
        const Color& tint = renderer->GetColor();
        glUniform4f(m_Lit.Tint, tint.r, tint.g, tint.b, tint.a);
        const glm::mat4 model = renderer->LocalToWorldMatrix();
        const glm::mat3 normalMatrix = glm::inverseTranspose(glm::mat3(model));
        glUniformMatrix4fv(m_Lit.Model, 1, GL_FALSE, glm::value_ptr(model));
        glUniformMatrix3fv(m_Lit.NormalMatrix, 1, GL_FALSE, glm::value_ptr(normalMatrix));
        glBindVertexArray(mesh.VertexArray);
        glDrawArrays(GL_TRIANGLES, 0, mesh.Count);
        ++m_DrawnLastFrame;
    }
}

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
        vertices.insert(vertices.end(), {corner.Position.x, corner.Position.y, corner.Position.z, corner.Normal.x,
                                         corner.Normal.y, corner.Normal.z, corner.Tint.r, corner.Tint.g,
                                         corner.Tint.b, corner.Tint.a});
    }
    GpuMesh& mesh = upload->Mesh;
    if (mesh.VertexArray == 0) {
        glGenVertexArrays(1, &mesh.VertexArray);
        glGenBuffers(1, &mesh.VertexBuffer);
        glBindVertexArray(mesh.VertexArray);
        glBindBuffer(GL_ARRAY_BUFFER, mesh.VertexBuffer);
        SetAttribute(PositionSlot, 3, StaticMeshStride, 0);
        SetAttribute(NormalSlot, 3, StaticMeshStride, 3);
        SetAttribute(ColorSlot, 4, StaticMeshStride, 6);
    }
    glBindBuffer(GL_ARRAY_BUFFER, mesh.VertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)), vertices.data(),
                 GL_STATIC_DRAW);
    mesh.Count = static_cast<int>(corners.size());
    return mesh;
}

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
    const float spacing = m_Settings.GridSpacing > 0.0f ? m_Settings.GridSpacing : 1.0f;
    const int half = m_Settings.GridHalfLineCount > 0 ? m_Settings.GridHalfLineCount : 1;
    const Vector3 eye = camera.GetTransform().Position();
    // Centred on the grid line nearest below the camera, so the grid seems fixed to the ground.
    const float originX = std::floor(eye.x / spacing) * spacing;
    const float originZ = std::floor(eye.z / spacing) * spacing;
    const float extent = spacing * static_cast<float>(half);
    for (int i = -half; i <= half; ++i) {
        const float offset = spacing * static_cast<float>(i);
        m_Lines.push_back({{originX + offset, 0.0f, originZ - extent}, m_Settings.GridColor});
        m_Lines.push_back({{originX + offset, 0.0f, originZ + extent}, m_Settings.GridColor});
        m_Lines.push_back({{originX - extent, 0.0f, originZ + offset}, m_Settings.GridColor});
        m_Lines.push_back({{originX + extent, 0.0f, originZ + offset}, m_Settings.GridColor});
    }
}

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
    if (bytes > m_LineBufferCapacity) {
        m_LineBufferCapacity = bytes * 2;
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_LineBufferCapacity), nullptr, GL_DYNAMIC_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), m_Lines.data());
    glUseProgram(m_LineShader.Id());
    glUniformMatrix4fv(m_LineViewProjection, 1, GL_FALSE, viewProjection);
    glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(m_Lines.size()));
}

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
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());

    // GL's rows start at the bottom; PNG's at the top. Alpha is dropped: the picture is opaque.
    std::vector<std::uint8_t> rgb(w * h * 3);
    for (std::size_t y = 0; y < h; ++y) {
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
        std::filesystem::create_directories(path.parent_path(), error);
    }
    if (stbi_write_png(path.string().c_str(), width, height, 3, rgb.data(), width * 3) == 0) {
        Log::Error("Renderer.WriteScreenshot: cannot write \"{}\"", path.string());
        return false;
    }
    Log::Info("Screenshot written to \"{}\" ({} x {})", path.string(), width, height);
    return true;
}

} // namespace engine
