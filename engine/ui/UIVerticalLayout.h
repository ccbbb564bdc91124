#pragma once

#include "engine/core/Component.h"
#include "engine/ui/Rect.h"

#include <string_view>

namespace engine {

template <typename T>
class FieldList;

// Stacks the children of its scene object from the top of its area down, in sibling order: lists
// whose rows are created at run time (the player list). Each active child with a UIRect keeps the
// height of its SizeDelta, spans the area's width less the padding, and ignores its own anchors
// and position; children without a UIRect, and inactive ones, take no room.
class UIVerticalLayout : public Component {
public:
    // The settings data may give (see UITypes.cpp).
    static void Describe(FieldList<UIVerticalLayout>& fields);

    std::string_view TypeName() const override { return "UIVerticalLayout"; }

    // Canvas units between two rows.
    float Spacing() const { return m_Spacing; }
    void SetSpacing(float units) { m_Spacing = units; }
    // Canvas units kept free inside every edge of the area.
    float Padding() const { return m_Padding; }
    void SetPadding(float units) { m_Padding = units; }

    // The area of the row whose top edge is rowTop (canvas y) and whose height is given.
    Rect RowArea(const Rect& area, float rowTop, float height) const;

private:
    float m_Spacing = 0.0f;
    float m_Padding = 0.0f;
};

} // namespace engine
