/*
 * Implements the button's click gate, its choice of background colour by state, and its drawing as
 * a filled rectangle with a centred label on top.
 */
#include "engine/ui/UIButton.h"

#include "engine/core/Log.h"

#include <cmath>

namespace engine {

void UIButton::Click()
{
    if (!m_Interactable || !IsActiveAndEnabled()) {
        return;
    }
    OnClick.Invoke();
}

void UIButton::SetLabelFontSize(float size)
{
    // The negated comparison rejects NaN along with zero and negative sizes; infinity needs the
    // separate test.
    if (!(size > 0.0f) || !std::isfinite(size)) {
        Log::Error("UIButton.SetLabelFontSize on \"{}\": the size must be positive, not {}", GetSceneObject().Name(),
                   size);
        return;
    }
    m_LabelFontSize = size;
}

const Color& UIButton::CurrentColor() const
{
    // Order sets priority: disabled hides a press, and a press hides hovering.
    if (!m_Interactable) {
        return m_DisabledColor;
    }
    if (m_PressCount > 0) {
        return m_PressedColor;
    }
    return m_Hovered ? m_HighlightedColor : GetColor();
}

void UIButton::Draw(UIDrawContext& context, const Rect& area) const
{
    context.FillRect(area, CurrentColor());
    if (!m_Label.empty()) {
        // A disabled button's label keeps its colour at half its opacity.
        const Color label = m_Interactable ? m_LabelColor : m_LabelColor.WithAlpha(m_LabelColor.a * 0.5f);
        context.Text(area, m_Label, m_LabelFontSize, label, UITextAlignment::MiddleCenter);
    }
}

} // namespace engine
