#pragma once

#include "engine/ui/UIGraphic.h"

#include <array>
#include <cstddef>
#include <string_view>

namespace engine {

template <typename T>
class FieldList;

// The icons the font has no glyph for.
enum class UIShapeKind {
    // A five-pointed star, point up.
    Star,
    Heart,
    // Three dots joined by two lines, the usual share sign.
    Share,
};

// An icon drawn from its geometry, as large as fits its area (square, centred): filled, or as an
// outline of m_Outline canvas units.
class UIShape : public UIGraphic {
public:
    static constexpr std::size_t MaxOutlinePoints = 64;
    using Outline = std::array<Vector2, MaxOutlinePoints>;

    static void Describe(FieldList<UIShape>& fields);

    UIShape() : UIGraphic(Color::White(), true) {}
    std::string_view TypeName() const override { return "UIShape"; }

    UIShapeKind Shape() const { return m_Shape; }
    void SetShape(UIShapeKind shape) { m_Shape = shape; }
    // Outline thickness in canvas units; 0 fills the shape.
    float OutlineThickness() const { return m_Outline; }
    void SetOutlineThickness(float thickness) { m_Outline = thickness; }

    // The star's or the heart's outline in area, in order around its centre; returns the number
    // of points written (0 for shapes that are not one outline).
    static std::size_t OutlineOf(UIShapeKind shape, const Rect& area, Outline& out, Vector2& centre);

    void Draw(UIDrawContext& context, const Rect& area) const override;

private:
    UIShapeKind m_Shape = UIShapeKind::Star;
    float m_Outline = 0.0f;
};

} // namespace engine
