/*
 * Guards the font size of a canvas text and hands its settings to the draw context.
 */
#include "engine/ui/UIText.h"

#include "engine/core/Log.h"

#include <cmath>

namespace engine {

void UIText::SetFontSize(float size)
{
    // The negated comparison also refuses NaN, and isfinite refuses infinity; the old size then
    // stays.
    if (!(size > 0.0f) || !std::isfinite(size)) {
        Log::Error("UIText.SetFontSize on \"{}\": the size must be positive, not {}", GetSceneObject().Name(), size);
        return;
    }
    m_FontSize = size;
}

void UIText::Draw(UIDrawContext& context, const Rect& area) const
{
    context.Text(area, m_Text, m_FontSize, GetColor(), m_Alignment);
}

} // namespace engine
