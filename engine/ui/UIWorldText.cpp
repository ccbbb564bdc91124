/*
 * Keeps the list of enabled world labels and finds where each one falls on the screen. The list
 * holds raw pointers, so a label has to be disabled before it is destroyed.
 */
#include "engine/ui/UIWorldText.h"

#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

std::vector<UIWorldText*>& VisibleLabels()
{
    // Built on first use, so it does not depend on the initialisation order of other statics.
    static std::vector<UIWorldText*> labels;
    return labels;
}

} // namespace

const std::vector<UIWorldText*>& UIWorldText::Visible() { return VisibleLabels(); }

void UIWorldText::OnEnable() { VisibleLabels().push_back(this); }
// Erasing keeps the remaining labels in the order they were enabled.
void UIWorldText::OnDisable() { std::erase(VisibleLabels(), this); }

void UIWorldText::SetFontSize(float size)
{
    if (!(size > 0.0f) || !std::isfinite(size)) {
        Log::Error("UIWorldText.SetFontSize on \"{}\": the size must be positive, not {}", GetSceneObject().Name(),
                   size);
        return;
    }
    m_FontSize = size;
}

void UIWorldText::SetMaxDistance(float metres)
{
    // The negated comparison refuses NaN as well; 0 passes and means no limit.
    if (!(metres >= 0.0f)) {
        Log::Error("UIWorldText.SetMaxDistance on \"{}\": the distance must not be negative, not {}",
                   GetSceneObject().Name(), metres);
        return;
    }
    m_MaxDistance = metres;
}

bool UIWorldText::ScreenPosition(const Camera& camera, Vector2 screenSize, Vector2& screenPoint) const
{
    const Vector3 anchor = GetTransform().Position() + m_Offset;
    const Vector3 projected = camera.WorldToScreenPoint(anchor, screenSize);
    // On either false return screenPoint is left untouched, so callers must check the result
    // first.
    if (projected.z < camera.NearClipPlane()) {
        return false;
    }
    // Measured from the offset anchor, not from the object's own position.
    if (m_MaxDistance > 0.0f && Vector3::Distance(anchor, camera.GetTransform().Position()) > m_MaxDistance) {
        return false;
    }
    screenPoint = {projected.x, projected.y};
    return true;
}

} // namespace engine
