#pragma once

#include "engine/math/Vector2.h"

namespace engine {

// Fits the UI canvas to the screen: the canvas is always ReferenceResolution().y units high and
// as wide as the screen's aspect makes it, so layouts authored for 1920 x 1080 keep their height
// on every screen and gain or lose width at the sides. Screen points and canvas units both have
// their origin at the bottom-left corner, y up.
//
// Expanding, the canvas is never smaller than the reference in either direction: on a screen
// narrower than the reference's aspect (a 4:3 tablet, a portrait window) it keeps the reference
// width and grows in height instead, so a layout anchored to the edges never overlaps itself.
class CanvasScaler {
public:
    explicit CanvasScaler(Vector2 referenceResolution = {1920.0f, 1080.0f});

    bool Expands() const { return m_Expand; }
    void SetExpands(bool expand) { m_Expand = expand; }

    Vector2 ReferenceResolution() const { return m_ReferenceResolution; }
    // Both components positive.
    void SetReferenceResolution(Vector2 resolution);

    // Screen points per canvas unit on a screen of the given size (points).
    float ScaleFactor(Vector2 screenSize) const;
    // The canvas size (units) on that screen.
    Vector2 CanvasSize(Vector2 screenSize) const;
    Vector2 ScreenToCanvas(Vector2 screenPoint, Vector2 screenSize) const;
    Vector2 CanvasToScreen(Vector2 canvasPoint, Vector2 screenSize) const;

private:
    Vector2 m_ReferenceResolution;
    bool m_Expand = false;
};

} // namespace engine
