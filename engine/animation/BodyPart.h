#pragma once

#include "engine/core/Component.h"
#include "engine/math/Vector3.h"
// Header only: the colour type is shared with the renderer; nothing here links to it.
#include "engine/math/Color.h"

namespace engine {

enum class BodyShape { Box, Capsule, Sphere };

// What a bone of a procedural skin looks like: one simple mesh, in the bone's local space, for
// the renderer to draw and for the ragdoll to size its collider after. It draws nothing itself.
//
// Size (metres): a box's full extents; a capsule's diameter in x and its total height, caps
// included, along the local y axis; a sphere's diameter in x (y and z unused).
class BodyPart final : public Component {
public:
    BodyPart() = default;
    BodyPart(BodyShape shape, const Vector3& size, const Vector3& center, const Color& color);

    std::string_view TypeName() const override { return "BodyPart"; }

    BodyShape Shape() const { return m_Shape; }
    void SetShape(BodyShape shape) { m_Shape = shape; }
    const Vector3& Size() const { return m_Size; }
    // Negative or non-finite sizes are refused with a logged error.
    void SetSize(const Vector3& size);
    // The mesh's centre relative to the bone's origin (local metres): limbs hang from their joint.
    const Vector3& Center() const { return m_Center; }
    void SetCenter(const Vector3& center) { m_Center = center; }
    const Color& GetColor() const { return m_Color; }
    void SetColor(const Color& color) { m_Color = color; }

private:
    BodyShape m_Shape = BodyShape::Box;
    Vector3 m_Size{0.1f, 0.1f, 0.1f};
    Vector3 m_Center;
    Color m_Color;
};

} // namespace engine
