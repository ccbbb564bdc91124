#include "engine/render/MeshRenderer.h"

#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/math/GlmConvert.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>

namespace engine {

namespace {

std::vector<MeshRenderer*>& VisibleRenderers()
{
    static std::vector<MeshRenderer*> renderers;
    return renderers;
}

} // namespace

const std::vector<MeshRenderer*>& MeshRenderer::Visible() { return VisibleRenderers(); }

void MeshRenderer::OnEnable() { VisibleRenderers().push_back(this); }
void MeshRenderer::OnDisable() { std::erase(VisibleRenderers(), this); }

void MeshRenderer::SetSize(const Vector3& size)
{
    if (!(size.x > 0.0f && size.y > 0.0f && size.z > 0.0f) || !size.IsFinite()) {
        Log::Error("MeshRenderer.SetSize: every component must be positive and finite, not {}", size);
        return;
    }
    m_Size = size;
}

int MeshRenderer::PartMatrices(glm::mat4 (&out)[3]) const
{
    const Transform& transform = GetTransform();
    const glm::mat4 objectToWorld = glm::translate(glm::mat4(1.0f), ToGlm(transform.Position())) *
                                    glm::mat4_cast(ToGlm(transform.Rotation())) *
                                    glm::scale(glm::mat4(1.0f), ToGlm(transform.LossyScale()));
    const glm::mat4 centre = objectToWorld * glm::translate(glm::mat4(1.0f), ToGlm(m_Center));
    const float diameter = m_Size.x;
    switch (m_Shape) {
    case PrimitiveShape::Box:
        out[0] = centre * glm::scale(glm::mat4(1.0f), ToGlm(m_Size));
        return 1;
    case PrimitiveShape::Sphere:
        out[0] = centre * glm::scale(glm::mat4(1.0f), glm::vec3(diameter));
        return 1;
    case PrimitiveShape::Cylinder:
        out[0] = centre * glm::scale(glm::mat4(1.0f), glm::vec3(diameter, m_Size.y, diameter));
        return 1;
    case PrimitiveShape::Capsule: {
        const float straight = std::max(0.0f, m_Size.y - diameter);
        // A zero-height cylinder would be a degenerate matrix; a tiny one draws nothing visible.
        out[0] = centre * glm::scale(glm::mat4(1.0f), glm::vec3(diameter, std::max(straight, 1e-4f), diameter));
        out[1] = centre * glm::translate(glm::mat4(1.0f), glm::vec3(0.0f, straight * 0.5f, 0.0f)) *
                 glm::scale(glm::mat4(1.0f), glm::vec3(diameter));
        out[2] = centre * glm::translate(glm::mat4(1.0f), glm::vec3(0.0f, -straight * 0.5f, 0.0f)) *
                 glm::scale(glm::mat4(1.0f), glm::vec3(diameter));
        return 3;
    }
    }
    return 0;
}

} // namespace engine
