/*
 * Turns cameras and drawable components into the glm matrices the renderer feeds to its shaders.
 * ObjectToWorld builds an object's matrix, to which PlaceShape adds the shape's centre and the
 * scale of its unit mesh, while the camera's matrices leave its scale out. ShapePlacement::ToWorld
 * then applies such a placement to single points.
 */
#include "engine/render/RenderMatrices.h"

#include "engine/core/Transform.h"
#include "engine/math/GlmConvert.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/StaticMeshRenderer.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

glm::mat4 ObjectToWorld(const Transform& transform)
{
    // Read from right to left: a point is scaled, then turned, then moved, so the scale acts along
    // the object's own axes.
    return glm::translate(glm::mat4(1.0f), ToGlm(transform.Position())) *
           glm::mat4_cast(ToGlm(transform.Rotation())) * glm::scale(glm::mat4(1.0f), ToGlm(transform.LossyScale()));
}

} // namespace

glm::mat4 ViewMatrix(const Camera& camera)
{
    const Transform& transform = camera.GetTransform();
    const glm::mat4 cameraToWorld =
        glm::translate(glm::mat4(1.0f), ToGlm(transform.Position())) * glm::mat4_cast(ToGlm(transform.Rotation()));
    // The world is left-handed (z forward); OpenGL's eye space looks down -z, so z is mirrored.
    return glm::scale(glm::mat4(1.0f), glm::vec3(1.0f, 1.0f, -1.0f)) * glm::inverse(cameraToWorld);
}

glm::mat4 ProjectionMatrix(const Camera& camera, float aspect)
{
    const float safeAspect = aspect > 0.0f && std::isfinite(aspect) ? aspect : 1.0f;
    return glm::perspectiveRH_NO(glm::radians(camera.FieldOfView()), safeAspect, camera.NearClipPlane(),
                                 camera.FarClipPlane());
}

ShapePlacement PlaceShape(const MeshRenderer& renderer)
{
    const glm::mat4 centre =
        ObjectToWorld(renderer.GetTransform()) * glm::translate(glm::mat4(1.0f), ToGlm(renderer.Center()));
    const Vector3& size = renderer.Size();
    const float diameter = size.x;
    switch (renderer.Shape()) {
    case PrimitiveShape::Box:
        return {centre * glm::scale(glm::mat4(1.0f), ToGlm(size)), 0.0f};
    case PrimitiveShape::Sphere:
        return {centre * glm::scale(glm::mat4(1.0f), glm::vec3(diameter)), 0.0f};
    case PrimitiveShape::Cylinder:
        return {centre * glm::scale(glm::mat4(1.0f), glm::vec3(diameter, size.y, diameter)), 0.0f};
    case PrimitiveShape::Capsule: {
        // A height below the diameter gives no straight part, which leaves a sphere.
        const float straight = std::max(0.0f, size.y - diameter);
        // The offset is in diameters because the matrix scales it afterwards. With diameter 0.5
        // and height 2 the straight part is 1.5 and the offset 1.5, so the top lands at (0.5 +
        // 1.5) * 0.5 = 1, half the height.
        return {centre * glm::scale(glm::mat4(1.0f), glm::vec3(diameter)), straight * 0.5f / diameter};
    }
    }
    return {};
}

Vector3 ShapePlacement::ToWorld(const Vector3& unitPoint, float capSide) const
{
    const glm::vec3 moved = ToGlm(unitPoint) + glm::vec3(0.0f, capSide * CapOffset, 0.0f);
    return FromGlm(glm::vec3(ShapeToWorld * glm::vec4(moved, 1.0f)));
}

glm::mat4 LocalToWorldMatrix(const StaticMeshRenderer& renderer) { return ObjectToWorld(renderer.GetTransform()); }

} // namespace engine
