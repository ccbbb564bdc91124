#pragma once

#include "engine/math/Vector2.h"
#include "engine/math/Color.h"
#include "engine/ui/Rect.h"

#include <array>
#include <span>
#include <string_view>

struct ImDrawList;
struct ImFont;

namespace engine {

enum class UITextAlignment {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};

// The fonts the UI draws with: one typeface baked at a few pixel sizes; text is drawn with the
// smallest baked size at least as large as needed, scaled down to fit.
struct UIFontSet {
    static constexpr int MaxFonts = 4;
    std::array<ImFont*, MaxFonts> Fonts{};
    std::array<float, MaxFonts> PixelSizes{};
    int Count = 0;

    ImFont* Pick(float pixelSize) const;
};

// What UI graphics draw with during one frame: a Dear ImGui draw list over the whole screen.
// Takes canvas areas (units, origin bottom-left, y up) and turns them into screen points.
class UIDrawContext {
public:
    // scale: screen points per canvas unit; screenHeight: points; pixelsPerPoint: framebuffer
    // pixels per point (high-DPI screens have more than 1).
    UIDrawContext(ImDrawList& drawList, const UIFontSet& fonts, float scale, float screenHeight, float pixelsPerPoint);

    void FillRect(const Rect& area, const Color& color);
    // The part of the area swept by a hand turning from 12 o'clock through fraction (0..1) of a
    // full turn, clockwise or not; the area's corners fill last.
    void FillRadial(const Rect& area, float fraction, bool clockwise, const Color& color);
    // A disc, or a ring of the given thickness, centred on a canvas point; radius and thickness
    // in canvas units.
    void FillCircle(Vector2 centre, float radius, const Color& color);
    void StrokeCircle(Vector2 centre, float radius, float thickness, const Color& color);
    // A shape every point of whose outline the centre sees (a star, a heart), filled as a fan
    // of triangles from the centre; the outline in canvas points, in order.
    void FillFan(Vector2 centre, std::span<const Vector2> outline, const Color& color);
    // A closed outline, or a single line, of the given thickness; canvas units.
    void StrokeLoop(std::span<const Vector2> outline, float thickness, const Color& color);
    void Line(Vector2 from, Vector2 to, float thickness, const Color& color);
    // Text in canvas units of height, lines split at '\n', placed in the area by alignment.
    void Text(const Rect& area, std::string_view text, float fontSize, const Color& color, UITextAlignment alignment);
    // Text centred on a screen point (points from the bottom-left corner), with a dark shadow
    // when asked, for labels over the 3D view.
    void TextAtScreenPoint(Vector2 screenPoint, std::string_view text, float fontSize, const Color& color,
                           bool shadow);

private:
    float ToScreenX(float canvasX) const { return canvasX * m_Scale; }
    float ToScreenY(float canvasY) const { return m_ScreenHeight - canvasY * m_Scale; }
    // Draws the lines of text with the top of the block at top (points, y down) and each line
    // aligned between left and right (points): 0 left, 0.5 centre, 1 right.
    void TextBlock(std::string_view text, float sizePoints, unsigned color, float left, float right, float top,
                   float horizontal);

    ImDrawList& m_DrawList;
    const UIFontSet& m_Fonts;
    float m_Scale;
    float m_ScreenHeight;
    float m_PixelsPerPoint;
};

} // namespace engine
