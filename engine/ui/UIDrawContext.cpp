/*
 * Turns canvas shapes and text into Dear ImGui draw commands. Each call drops input that would
 * draw nothing, scales lengths by the canvas scale and flips y, since the canvas grows upwards and
 * the draw list downwards. Both text calls work out where the block of lines starts and leave font
 * choice, line splitting and horizontal placement to TextBlock. The draw list and the font set are
 * held by reference and must outlive the context.
 */
#include "engine/ui/UIDrawContext.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

ImU32 ToImGui(const Color& color)
{
    return ImGui::ColorConvertFloat4ToU32(ImVec4(color.r, color.g, color.b, color.a));
}

// Fractions of the area the alignment puts the text at: x 0 left .. 1 right, y 0 top .. 1 bottom.
ImVec2 AlignmentFractions(UITextAlignment alignment)
{
    // Relies on the enumerators running row by row, three to a row: MiddleRight is 5, so x = (5 %
    // 3) * 0.5 = 1 and y = (5 / 3) * 0.5 = 0.5.
    const int index = static_cast<int>(alignment);
    return {static_cast<float>(index % 3) * 0.5f, static_cast<float>(index / 3) * 0.5f};
}

int LineCount(std::string_view text) { return 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

} // namespace

// Takes the first size that is large enough, so PixelSizes must be in ascending order. With sizes
// 16, 32 and 64, a request for 20 gets 32, and one for 100 falls back to the last, 64, which is
// then scaled up. Null when the set is empty.
ImFont* UIFontSet::Pick(float pixelSize) const
{
    if (Count == 0) {
        return nullptr;
    }
    for (int i = 0; i < Count; ++i) {
        if (PixelSizes[static_cast<std::size_t>(i)] >= pixelSize) {
            return Fonts[static_cast<std::size_t>(i)];
        }
    }
    return Fonts[static_cast<std::size_t>(Count - 1)];
}

UIDrawContext::UIDrawContext(ImDrawList& drawList, const UIFontSet& fonts, float scale, float screenHeight,
                             float pixelsPerPoint)
    : m_DrawList(drawList), m_Fonts(fonts), m_Scale(scale), m_ScreenHeight(screenHeight),
      m_PixelsPerPoint(pixelsPerPoint)
{
}

void UIDrawContext::FillRect(const Rect& area, const Color& color)
{
    if (color.a <= 0.0f || area.Size.x <= 0.0f || area.Size.y <= 0.0f) {
        return;
    }
    // The flip makes the canvas top edge, max.y, the smaller screen y, so the corners passed are
    // top-left and bottom-right.
    const Vector2 max = area.Max();
    m_DrawList.AddRectFilled(ImVec2(ToScreenX(area.Min.x), ToScreenY(max.y)),
                             ImVec2(ToScreenX(max.x), ToScreenY(area.Min.y)), ToImGui(color));
}

void UIDrawContext::FillRadial(const Rect& area, float fraction, bool clockwise, const Color& color)
{
    fraction = std::clamp(fraction, 0.0f, 1.0f);
    if (fraction <= 0.0f || color.a <= 0.0f || area.Size.x <= 0.0f || area.Size.y <= 0.0f) {
        return;
    }
    // A full turn covers the whole area, so a plain rectangle replaces the arcs and the clipping.
    if (fraction >= 1.0f) {
        FillRect(area, color);
        return;
    }
    const Vector2 max = area.Max();
    const ImVec2 topLeft(ToScreenX(area.Min.x), ToScreenY(max.y));
    const ImVec2 bottomRight(ToScreenX(max.x), ToScreenY(area.Min.y));
    const ImVec2 centre((topLeft.x + bottomRight.x) * 0.5f, (topLeft.y + bottomRight.y) * 0.5f);
    // A circle through the corners, clipped to the area, fills the corners too.
    const float radius = std::hypot(bottomRight.x - topLeft.x, bottomRight.y - topLeft.y) * 0.5f;

    // Screen y grows downwards, so growing angles turn clockwise; 12 o'clock is -pi/2.
    const float top = -Mathf::Pi * 0.5f;
    const float sweep = fraction * 2.0f * Mathf::Pi;
    // Anticlockwise, the arc ends at 12 o'clock and starts earlier, so the loop below steps
    // through growing angles either way.
    const float start = clockwise ? top : top - sweep;
    const float end = clockwise ? top + sweep : top;
    // Passing true intersects with the clip already in force, so the shape stays inside any
    // enclosing clip.
    m_DrawList.PushClipRect(topLeft, bottomRight, true);
    // Convex pieces of at most a quarter turn each.
    const int pieces = static_cast<int>(std::ceil(sweep / (Mathf::Pi * 0.5f)));
    for (int i = 0; i < pieces; ++i) {
        const float a0 = start + (end - start) * static_cast<float>(i) / static_cast<float>(pieces);
        const float a1 = start + (end - start) * static_cast<float>(i + 1) / static_cast<float>(pieces);
        m_DrawList.PathLineTo(centre);
        m_DrawList.PathArcTo(centre, radius, a0, a1, 12);
        m_DrawList.PathFillConvex(ToImGui(color));
    }
    m_DrawList.PopClipRect();
}

void UIDrawContext::FillCircle(Vector2 centre, float radius, const Color& color)
{
    if (color.a <= 0.0f || !(radius > 0.0f)) {
        return;
    }
    m_DrawList.AddCircleFilled(ImVec2(ToScreenX(centre.x), ToScreenY(centre.y)), radius * m_Scale, ToImGui(color), 48);
}

void UIDrawContext::StrokeCircle(Vector2 centre, float radius, float thickness, const Color& color)
{
    if (color.a <= 0.0f || !(radius > 0.0f) || !(thickness > 0.0f)) {
        return;
    }
    m_DrawList.AddCircle(ImVec2(ToScreenX(centre.x), ToScreenY(centre.y)), radius * m_Scale, ToImGui(color), 48,
                         thickness * m_Scale);
}

void UIDrawContext::FillFan(Vector2 centre, std::span<const Vector2> outline, const Color& color)
{
    if (color.a <= 0.0f || outline.size() < 3) {
        return;
    }
    const ImU32 colour = ToImGui(color);
    const ImVec2 middle(ToScreenX(centre.x), ToScreenY(centre.y));
    // The triangles are filled without their soft edges, which would show as seams where they
    // meet; one thin smoothed outline gives the shape its soft edge instead.
    const ImDrawListFlags flags = m_DrawList.Flags;
    m_DrawList.Flags &= ~ImDrawListFlags_AntiAliasedFill;
    for (std::size_t i = 0; i < outline.size(); ++i) {
        const Vector2 a = outline[i];
        // The modulo joins the last point back to the first, closing the fan.
        const Vector2 b = outline[(i + 1) % outline.size()];
        m_DrawList.AddTriangleFilled(middle, ImVec2(ToScreenX(a.x), ToScreenY(a.y)), ImVec2(ToScreenX(b.x), ToScreenY(b.y)),
                                     colour);
    }
    // Put back so that shapes added to the shared list later keep their own smoothing.
    m_DrawList.Flags = flags;
    for (const Vector2 point : outline) {
        m_DrawList.PathLineTo(ImVec2(ToScreenX(point.x), ToScreenY(point.y)));
    }
    m_DrawList.PathStroke(colour, ImDrawFlags_Closed, 1.0f);
}

void UIDrawContext::StrokeLoop(std::span<const Vector2> outline, float thickness, const Color& color)
{
    if (color.a <= 0.0f || outline.size() < 2 || !(thickness > 0.0f)) {
        return;
    }
    for (const Vector2 point : outline) {
        m_DrawList.PathLineTo(ImVec2(ToScreenX(point.x), ToScreenY(point.y)));
    }
    m_DrawList.PathStroke(ToImGui(color), ImDrawFlags_Closed, thickness * m_Scale);
}

void UIDrawContext::Line(Vector2 from, Vector2 to, float thickness, const Color& color)
{
    if (color.a <= 0.0f || !(thickness > 0.0f)) {
        return;
    }
    m_DrawList.AddLine(ImVec2(ToScreenX(from.x), ToScreenY(from.y)), ImVec2(ToScreenX(to.x), ToScreenY(to.y)),
                       ToImGui(color), thickness * m_Scale);
}

void UIDrawContext::Text(const Rect& area, std::string_view text, float fontSize, const Color& color,
                         UITextAlignment alignment)
{
    if (text.empty() || color.a <= 0.0f || !(fontSize > 0.0f)) {
        return;
    }
    const float size = fontSize * m_Scale;
    const ImVec2 fractions = AlignmentFractions(alignment);
    const float blockHeight = size * static_cast<float>(LineCount(text));
    const float areaTop = ToScreenY(area.Max().y);
    const float areaHeight = area.Size.y * m_Scale;
    // The fraction shares out the spare height: a 40-point block in a 100-point area starts 0, 30
    // or 60 points below its top. A block taller than the area overflows it, on both sides when
    // centred.
    const float top = areaTop + (areaHeight - blockHeight) * fractions.y;
    TextBlock(text, size, ToImGui(color), ToScreenX(area.Min.x), ToScreenX(area.Max().x), top, fractions.x);
}

void UIDrawContext::TextAtScreenPoint(Vector2 screenPoint, std::string_view text, float fontSize,
                                      const Color& color, bool shadow)
{
    if (text.empty() || color.a <= 0.0f || !(fontSize > 0.0f)) {
        return;
    }
    const float size = fontSize * m_Scale;
    const float x = screenPoint.x;
    // The point is already in screen units, so only the font size is scaled; half the block's
    // height is taken off to centre it vertically.
    const float top = m_ScreenHeight - screenPoint.y - size * static_cast<float>(LineCount(text)) * 0.5f;
    if (shadow) {
        // The shadow's shift grows with the text but is at least one point, so small labels still
        // show it: size 50 gives 3, size 10 gives 1.
        const float offset = std::max(1.0f, size * 0.06f);
        // Drawn first so that the text covers it. Equal left and right edges with 0.5 centre each
        // line on x.
        TextBlock(text, size, ToImGui(Color(0.0f, 0.0f, 0.0f, color.a * 0.75f)), x + offset, x + offset,
                  top + offset, 0.5f);
    }
    TextBlock(text, size, ToImGui(color), x, x, top, 0.5f);
}

void UIDrawContext::TextBlock(std::string_view text, float sizePoints, unsigned color, float left, float right,
                              float top, float horizontal)
{
    // The font is picked by framebuffer pixels but drawn at a size in points, so high-DPI screens
    // get a larger baked font for the same layout.
    ImFont* font = m_Fonts.Pick(sizePoints * m_PixelsPerPoint);
    if (font == nullptr) {
        font = ImGui::GetFont();
    }
    float lineTop = top;
    std::size_t begin = 0;
    // The <= lets a trailing '\n' produce a last, empty line, matching LineCount: "a\n" counts as
    // 2 lines and loops with begin at 0 and 2, then stops at 3.
    while (begin <= text.size()) {
        std::size_t end = text.find('\n', begin);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        const char* first = text.data() + begin;
        const char* last = text.data() + end;
        // The huge width limit and the zero wrap width keep a line whole, so text wider than its
        // area runs past the edges.
        const float width = font->CalcTextSizeA(sizePoints, 1e9f, 0.0f, first, last).x;
        const float x = left + (right - left - width) * horizontal;
        // Whole-point positions keep glyphs from landing between points; lineTop itself stays
        // unrounded, so the rounding does not add up over the lines.
        m_DrawList.AddText(font, sizePoints, ImVec2(std::round(x), std::round(lineTop)), color, first, last);
        lineTop += sizePoints;
        begin = end + 1;
    }
}

} // namespace engine
