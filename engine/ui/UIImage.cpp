/*
 * Keeps an image's fill amount within 0 to 1 and draws the covered part: a linear fill becomes a
 * smaller rectangle, while a radial one goes to the draw context as a fraction and a direction.
 */
#include "engine/ui/UIImage.h"

#include "engine/core/Log.h"
#include "engine/ui/UIDrawContext.h"

#include <cmath>

namespace engine {

void UIImage::SetFillAmount(float amount)
{
    // NaN compares false with everything, so it is turned away before the clamp and the previous
    // amount stays.
    if (std::isnan(amount)) {
        Log::Error("UIImage.SetFillAmount on \"{}\": the amount is not a number", GetSceneObject().Name());
        return;
    }
    m_FillAmount = Mathf::Clamp01(amount);
}

Rect UIImage::FilledArea(const Rect& area, UIFillMethod method, float amount, bool reversed)
{
    amount = Mathf::Clamp01(amount);
    Rect filled = area;
    switch (method) {
    case UIFillMethod::Horizontal:
        filled.Size.x = area.Size.x * amount;
        if (reversed) {
            // The far edge stays put: for x from 10 to 110 and an amount of 0.25 the width is 25,
            // so Min.x becomes 85.
            filled.Min.x = area.Max().x - filled.Size.x;
        }
        break;
    case UIFillMethod::Vertical:
        filled.Size.y = area.Size.y * amount;
        if (reversed) {
            filled.Min.y = area.Max().y - filled.Size.y;
        }
        break;
    case UIFillMethod::None:
    case UIFillMethod::Radial360:
        break;
    }
    return filled;
}

void UIImage::Draw(UIDrawContext& context, const Rect& area) const
{
    if (m_FillMethod == UIFillMethod::Radial360) {
        context.FillRadial(area, m_FillAmount, !m_FillReversed, GetColor());
        return;
    }
    // None ignores the fill amount, so it is still drawn at 0.
    if (m_FillMethod != UIFillMethod::None && m_FillAmount <= 0.0f) {
        return;
    }
    context.FillRect(FilledArea(area, m_FillMethod, m_FillAmount, m_FillReversed), GetColor());
}

} // namespace engine
