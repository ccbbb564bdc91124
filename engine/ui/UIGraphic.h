#pragma once

#include "engine/core/Component.h"
#include "engine/math/Color.h"
#include "engine/ui/Rect.h"

namespace engine {

template <typename T>
class FieldList;

class UIDrawContext;

// The base of everything the UI draws in the canvas. A graphic fills the area of the UIRect on
// its scene object (or, without one, the area its parent gives). Graphics are drawn in hierarchy
// order, parents before children and earlier siblings before later ones, so later ones cover
// earlier ones; only enabled graphics on objects active in the hierarchy are drawn.
//
// A raycast target catches pointer presses over it: the press goes to the UIButton on its object
// or the nearest ancestor with one, and nothing underneath sees it.
class UIGraphic : public Component {
public:
    // The settings data may give (see UITypes.cpp).
    static void Describe(FieldList<UIGraphic>& fields);

    const Color& GetColor() const { return m_Color; }
    void SetColor(const Color& color) { m_Color = color; }
    bool RaycastTarget() const { return m_RaycastTarget; }
    void SetRaycastTarget(bool catchesPointer) { m_RaycastTarget = catchesPointer; }

    // Draws the graphic into area (canvas units). Called by the UI system while drawing a frame.
    virtual void Draw(UIDrawContext& context, const Rect& area) const = 0;

protected:
    UIGraphic(Color color, bool raycastTarget) : m_Color(color), m_RaycastTarget(raycastTarget) {}

private:
    Color m_Color;
    bool m_RaycastTarget;
};

} // namespace engine
