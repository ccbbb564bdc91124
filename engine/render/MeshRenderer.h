#pragma once

#include "engine/core/Component.h"
#include "engine/math/Vector3.h"
#include "engine/math/Color.h"

#include <string_view>
#include <vector>

namespace engine {

template <typename T>
class FieldList;

enum class PrimitiveShape { Box, Sphere, Capsule, Cylinder };

// Draws a lit primitive shape at its scene object: body parts of the skins, props, markers. The
// shape is centred on Center in the object's local space and sized by Size (metres, before the
// object's own scale):
//   Box       Size is the full width (x), height (y) and depth (z)
//   Sphere    Size.x is the diameter
//   Capsule   Size.x is the diameter, Size.y the full height along local y (at least the diameter)
//   Cylinder  Size.x is the diameter, Size.y the height along local y
// Drawn while enabled on an object active in the hierarchy.
class MeshRenderer : public Component {
public:
    MeshRenderer();
    MeshRenderer(const MeshRenderer&) = delete;
    MeshRenderer& operator=(const MeshRenderer&) = delete;
    ~MeshRenderer() override;

    // The settings data may give (see RenderTypes.cpp).
    static void Describe(FieldList<MeshRenderer>& fields);

    std::string_view TypeName() const override { return "MeshRenderer"; }

    PrimitiveShape Shape() const { return m_Shape; }
    void SetShape(PrimitiveShape shape) { m_Shape = shape; }
    const Vector3& Size() const { return m_Size; }
    // Every component must be positive and finite.
    void SetSize(const Vector3& size);
    const Vector3& Center() const { return m_Center; }
    void SetCenter(const Vector3& center) { m_Center = center; }
    const Color& GetColor() const { return m_Color; }
    void SetColor(const Color& color) { m_Color = color; }

    // Every renderer that is drawn, in the order they were enabled.
    static const std::vector<MeshRenderer*>& Visible();

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    PrimitiveShape m_Shape = PrimitiveShape::Box;
    Vector3 m_Size{1.0f, 1.0f, 1.0f};
    Vector3 m_Center;
    Color m_Color = Color::White();
};

} // namespace engine
