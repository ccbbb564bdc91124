#pragma once

// The renderer's own view of the components it draws: their matrices in glm's types. Only the
// renderer (and its tests) include this header, so the game's headers never see glm.

#include "engine/math/Vector3.h"

#include <glm/mat4x4.hpp>

namespace engine {

class Camera;
class MeshRenderer;
class StaticMeshRenderer;

// World to camera space (camera space as OpenGL's eye space: x right, y up, looking down -z).
glm::mat4 ViewMatrix(const Camera& camera);
// Camera space to clip space, depth mapped to [-1, 1]; aspect is width / height (1 when it is not
// a positive finite number).
glm::mat4 ProjectionMatrix(const Camera& camera, float aspect);
inline glm::mat4 ViewProjectionMatrix(const Camera& camera, float aspect)
{
    return ProjectionMatrix(camera, aspect) * ViewMatrix(camera);
}

// How the renderer places a shape's unit mesh (see PrimitiveGeometry): a box, sphere, cylinder or
// capsule of diameter (or size) 1, taken into world space by ShapeToWorld. A capsule's unit mesh
// is a sphere cut at its equator; its ends first move apart along local y by CapOffset each (in
// diameters), which opens the straight part between them.
struct ShapePlacement {
    glm::mat4 ShapeToWorld{1.0f};
    float CapOffset = 0.0f;

    // Where a point of the unit mesh lands (capSide: +1 for the capsule's upper end, -1 for its
    // lower, 0 for other shapes): what the renderer's vertex stage computes.
    Vector3 ToWorld(const Vector3& unitPoint, float capSide = 0.0f) const;
};
ShapePlacement PlaceShape(const MeshRenderer& renderer);

// The object's local space to world space, scale included.
glm::mat4 LocalToWorldMatrix(const StaticMeshRenderer& renderer);

} // namespace engine
