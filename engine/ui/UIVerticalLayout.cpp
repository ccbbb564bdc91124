/*
 * Works out the area of one row in a vertical stack.
 */
#include "engine/ui/UIVerticalLayout.h"

namespace engine {

Rect UIVerticalLayout::RowArea(const Rect& area, float rowTop, float height) const
{
    // Canvas y grows upwards: rowTop 500 and height 60 give a lower edge of 440.
    return {{area.Min.x + m_Padding, rowTop - height}, {area.Size.x - 2.0f * m_Padding, height}};
}

} // namespace engine
