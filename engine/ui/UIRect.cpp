/*
 * Turns anchors, pivot, offset and size into a rectangle inside a parent's area; presets only
 * rewrite the stored settings, and the area follows when ComputeArea is next called.
 */
#include "engine/ui/UIRect.h"

namespace engine {

namespace {

Vector2 PresetPoint(UIAnchor preset)
{
    switch (preset) {
    case UIAnchor::TopLeft:
        return {0.0f, 1.0f};
    case UIAnchor::TopCenter:
        return {0.5f, 1.0f};
    case UIAnchor::TopRight:
        return {1.0f, 1.0f};
    case UIAnchor::MiddleLeft:
        return {0.0f, 0.5f};
    case UIAnchor::Center:
    case UIAnchor::StretchAll:
        return {0.5f, 0.5f};
    case UIAnchor::MiddleRight:
        return {1.0f, 0.5f};
    case UIAnchor::BottomLeft:
        return {0.0f, 0.0f};
    case UIAnchor::BottomCenter:
        return {0.5f, 0.0f};
    case UIAnchor::BottomRight:
        return {1.0f, 0.0f};
    }
    return {0.5f, 0.5f};
}

} // namespace

void UIRect::SetAnchorPreset(UIAnchor preset)
{
    m_Pivot = PresetPoint(preset);
    if (preset == UIAnchor::StretchAll) {
        m_AnchorMin = Vector2::Zero();
        m_AnchorMax = Vector2::One();
        m_SizeDelta = Vector2::Zero();
        return;
    }
    // SizeDelta is left as it was, so after a StretchAll it is still zero and needs setting again.
    m_AnchorMin = m_Pivot;
    m_AnchorMax = m_Pivot;
}

Rect UIRect::ComputeArea(const Rect& parent) const
{
    return ComputeArea(parent, m_AnchorMin, m_AnchorMax, m_Pivot, m_AnchoredPosition, m_SizeDelta);
}

Rect UIRect::ComputeArea(const Rect& parent, Vector2 anchorMin, Vector2 anchorMax, Vector2 pivot,
                         Vector2 anchoredPosition, Vector2 sizeDelta)
{
    // On one axis, with a parent from 0 to 200, both anchors and the pivot at 1, a position of -10
    // and a SizeDelta of 50, the region is the point 200, the pivot lands on 190 and the area runs
    // from 140 to 190.
    const Vector2 regionMin = parent.Min + parent.Size * anchorMin;
    const Vector2 regionSize = parent.Size * (anchorMax - anchorMin);
    const Vector2 size = regionSize + sizeDelta;
    const Vector2 pivotPoint = regionMin + regionSize * pivot + anchoredPosition;
    return {pivotPoint - size * pivot, size};
}

} // namespace engine
