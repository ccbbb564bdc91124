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

MeshRenderer::Placement MeshRenderer::Place() const
{
    const Transform& transform = GetTransform();
    const glm::mat4 objectToWorld = glm::translate(glm::mat4(1.0f), ToGlm(transform.Position())) *
                                    glm::mat4_cast(ToGlm(transform.Rotation())) *
                                    glm::scale(glm::mat4(1.0f), ToGlm(transform.LossyScale()));
    const glm::mat4 centre = objectToWorld * glm::translate(glm::mat4(1.0f), ToGlm(m_Center));
    const float diameter = m_Size.x;
    switch (m_Shape) {
    case PrimitiveShape::Box:
        return {centre * glm::scale(glm::mat4(1.0f), ToGlm(m_Size)), 0.0f};
    case PrimitiveShape::Sphere:
        return {centre * glm::scale(glm::mat4(1.0f), glm::vec3(diameter)), 0.0f};
    case PrimitiveShape::Cylinder:
        return {centre * glm::scale(glm::mat4(1.0f), glm::vec3(diameter, m_Size.y, diameter)), 0.0f};
    case PrimitiveShape::Capsule: {
        const float straight = std::max(0.0f, m_Size.y - diameter);
        return {centre * glm::scale(glm::mat4(1.0f), glm::vec3(diameter)), straight * 0.5f / diameter};
    }
    }
    return {};
}

Vector3 MeshRenderer::Placement::ToWorld(const Vector3& unitPoint, float capSide) const
{
    const glm::vec3 moved = ToGlm(unitPoint) + glm::vec3(0.0f, capSide * CapOffset, 0.0f);
    return FromGlm(glm::vec3(ShapeToWorld * glm::vec4(moved, 1.0f)));
}

} // namespace engine
