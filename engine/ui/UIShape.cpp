#include "engine/ui/UIShape.h"

#include "engine/math/Mathf.h"
#include "engine/ui/UIDrawContext.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

constexpr std::size_t StarPoints = 5;
// Inner to outer radius of a regular five-pointed star.
constexpr float StarInnerRatio = 0.382f;
constexpr std::size_t HeartSegments = 48;

// The largest square of the area, centred.
Rect Square(const Rect& area)
{
    const float side = std::min(area.Size.x, area.Size.y);
    const Vector2 centre = area.Center();
    return {centre - Vector2(side, side) * 0.5f, Vector2(side, side)};
}

} // namespace

std::size_t UIShape::OutlineOf(UIShapeKind shape, const Rect& area, Outline& out, Vector2& centre)
{
    const Rect square = Square(area);
    const float radius = square.Size.x * 0.5f;
    centre = square.Center();
    if (shape == UIShapeKind::Star) {
        // The points' tips reach the top edge; the star's lowest tips sit a little above the
        // bottom, so it is nudged down to look centred.
        centre.y -= radius * 0.095f;
        for (std::size_t i = 0; i < 2 * StarPoints; ++i) {
            const float angle = Mathf::Pi * 0.5f + static_cast<float>(i) * Mathf::Pi / static_cast<float>(StarPoints);
            const float r = i % 2 == 0 ? radius : radius * StarInnerRatio;
            out[i] = centre + Vector2(std::cos(angle), std::sin(angle)) * r;
        }
        return 2 * StarPoints;
    }
    if (shape == UIShapeKind::Heart) {
        // The classic heart curve, x in [-16, 16] and y in [-17, 12], scaled into the square and
        // seen from a point between its lobes and its tip.
        const float scale = radius / 16.5f;
        const Vector2 origin = centre + Vector2(0.0f, 2.5f * scale);
        for (std::size_t i = 0; i < HeartSegments; ++i) {
            const float t = 2.0f * Mathf::Pi * static_cast<float>(i) / static_cast<float>(HeartSegments);
            const float s = std::sin(t);
            const float x = 16.0f * s * s * s;
            const float y = 13.0f * std::cos(t) - 5.0f * std::cos(2 * t) - 2.0f * std::cos(3 * t) - std::cos(4 * t);
            out[i] = origin + Vector2(x, y) * scale;
        }
        centre = origin;
        return HeartSegments;
    }
    return 0;
}

void UIShape::Draw(UIDrawContext& context, const Rect& area) const
{
    const Color& color = GetColor();
    if (m_Shape == UIShapeKind::Share) {
        const Rect square = Square(area);
        const float unit = square.Size.x;
        const float dot = unit * 0.13f;
        const Vector2 left = square.Min + Vector2(unit * 0.22f, unit * 0.5f);
        const Vector2 top = square.Min + Vector2(unit * 0.76f, unit * 0.8f);
        const Vector2 bottom = square.Min + Vector2(unit * 0.76f, unit * 0.2f);
        const float line = std::max(unit * 0.06f, 1.0f);
        context.Line(left, top, line, color);
        context.Line(left, bottom, line, color);
        context.FillCircle(left, dot, color);
        context.FillCircle(top, dot, color);
        context.FillCircle(bottom, dot, color);
        return;
    }
    Outline outline;
    Vector2 centre;
    const std::size_t count = OutlineOf(m_Shape, area, outline, centre);
    const std::span<const Vector2> points(outline.data(), count);
    if (m_Outline > 0.0f) {
        context.StrokeLoop(points, m_Outline, color);
    } else {
        context.FillFan(centre, points, color);
    }
}

} // namespace engine
