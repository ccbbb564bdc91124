#pragma once

#include "engine/core/Component.h"
#include "engine/math/Vector2.h"
#include "engine/ui/Rect.h"

#include <string_view>

namespace engine {

template <typename T>
class FieldList;

// Anchor presets: the point of the parent area a rect is anchored to (its pivot goes to the same
// point of the rect), or a stretch over the whole parent.
enum class UIAnchor {
    TopLeft,
    TopCenter,
    TopRight,
    MiddleLeft,
    Center,
    MiddleRight,
    BottomLeft,
    BottomCenter,
    BottomRight,
    StretchAll,
};

// The area of a UI element inside its parent's area (the nearest ancestor with a UIRect, or the
// whole canvas). Canvas units, origin bottom-left, y up; anchors and pivot are fractions 0..1 of
// the parent area and of the element's own area.
//
// The anchors mark a region of the parent (a point when AnchorMin == AnchorMax). The element is
// that region grown by SizeDelta, and its pivot sits AnchoredPosition away from the point of the
// region that the pivot fractions name:
//     region = parent.Min + parent.Size * [AnchorMin, AnchorMax]
//     size   = region size + SizeDelta
//     pivot  = region.Min + region size * Pivot + AnchoredPosition
//     area   = [pivot - size * Pivot, pivot + size * (1 - Pivot)]
// With point anchors SizeDelta is simply the element's size.
class UIRect : public Component {
public:
    // The settings data may give (see UITypes.cpp).
    static void Describe(FieldList<UIRect>& fields);

    std::string_view TypeName() const override { return "UIRect"; }

    Vector2 AnchorMin() const { return m_AnchorMin; }
    void SetAnchorMin(Vector2 anchor) { m_AnchorMin = anchor; }
    Vector2 AnchorMax() const { return m_AnchorMax; }
    void SetAnchorMax(Vector2 anchor) { m_AnchorMax = anchor; }
    Vector2 Pivot() const { return m_Pivot; }
    void SetPivot(Vector2 pivot) { m_Pivot = pivot; }
    Vector2 AnchoredPosition() const { return m_AnchoredPosition; }
    void SetAnchoredPosition(Vector2 position) { m_AnchoredPosition = position; }
    Vector2 SizeDelta() const { return m_SizeDelta; }
    void SetSizeDelta(Vector2 sizeDelta) { m_SizeDelta = sizeDelta; }

    // Sets both anchors and the pivot to the preset's point (a stretch keeps the pivot centred
    // and zeroes SizeDelta, so the element fills its parent).
    void SetAnchorPreset(UIAnchor preset);

    // The element's area inside the given parent area.
    Rect ComputeArea(const Rect& parent) const;
    static Rect ComputeArea(const Rect& parent, Vector2 anchorMin, Vector2 anchorMax, Vector2 pivot,
                            Vector2 anchoredPosition, Vector2 sizeDelta);

    // The area found by the UI system's latest layout (canvas units).
    const Rect& Area() const { return m_Area; }

    // Only on a root object: roots are drawn (and take presses) in ascending sort order, and in
    // the order they were made within one order, so layers that outlive a scene (popups) can
    // stay over the UI of the scenes loaded after them.
    int SortOrder() const { return m_SortOrder; }
    void SetSortOrder(int order) { m_SortOrder = order; }

private:
    friend class UISystem;

    Vector2 m_AnchorMin{0.5f, 0.5f};
    Vector2 m_AnchorMax{0.5f, 0.5f};
    Vector2 m_Pivot{0.5f, 0.5f};
    Vector2 m_AnchoredPosition;
    Vector2 m_SizeDelta{100.0f, 100.0f};
    int m_SortOrder = 0;
    Rect m_Area;
};

} // namespace engine
