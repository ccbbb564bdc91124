/*
 * Derives one scale factor from the screen size and the reference resolution, and uses it for the
 * canvas size and for both point conversions, which therefore undo each other when given the same
 * screen size.
 */
#include "engine/ui/CanvasScaler.h"

#include "engine/core/Log.h"

#include <algorithm>

namespace engine {

// The member starts at 1920 x 1080 because SetReferenceResolution keeps the old value when it
// rejects its argument.
CanvasScaler::CanvasScaler(Vector2 referenceResolution) : m_ReferenceResolution{1920.0f, 1080.0f}
{
    SetReferenceResolution(referenceResolution);
}

void CanvasScaler::SetReferenceResolution(Vector2 resolution)
{
    if (!(resolution.x > 0.0f && resolution.y > 0.0f)) {
        Log::Error("CanvasScaler: the reference resolution must be positive, not {}", resolution);
        return;
    }
    m_ReferenceResolution = resolution;
}

float CanvasScaler::ScaleFactor(Vector2 screenSize) const
{
    // A screen with no height (a minimised window) keeps the reference scale.
    if (!(screenSize.y > 0.0f)) {
        return 1.0f;
    }
    const float byHeight = screenSize.y / m_ReferenceResolution.y;
    // With a 1920 x 1080 reference, a 1024 x 768 screen gives min(0.711, 0.533) = 0.533, a canvas
    // of 1920 x 1440.
    if (m_Expand && screenSize.x > 0.0f) {
        return std::min(byHeight, screenSize.x / m_ReferenceResolution.x);
    }
    return byHeight;
}

Vector2 CanvasScaler::CanvasSize(Vector2 screenSize) const { return screenSize / ScaleFactor(screenSize); }

Vector2 CanvasScaler::ScreenToCanvas(Vector2 screenPoint, Vector2 screenSize) const
{
    return screenPoint / ScaleFactor(screenSize);
}

Vector2 CanvasScaler::CanvasToScreen(Vector2 canvasPoint, Vector2 screenSize) const
{
    return canvasPoint * ScaleFactor(screenSize);
}

} // namespace engine
