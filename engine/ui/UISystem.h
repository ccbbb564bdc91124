#pragma once

#include "engine/core/Notification.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/math/Vector2.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Rect.h"
#include "engine/ui/UIDrawContext.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <vector>

namespace engine {

class Camera;
class SceneObject;
class UIButton;
class UIDragControl;
class UIGraphic;

// The UI of the scene: lays out every UIRect and UIGraphic of the current world on a canvas that
// scales with the screen (CanvasScaler), turns pointer presses into button clicks, hands dragged
// pointers to drag controls (the touch stick and look area), and draws the canvas and the
// world-space labels with Dear ImGui. Pointers are fingers and the left mouse button while the
// mouse is not captured.
//
// Frame order: PollInput (after InputSystem's) lays the canvas out and delivers clicks, so
// OnClick listeners run before the frame's hooks; Draw, called by the window after the scene is
// rendered, lays out again (the hierarchy may have changed during the frame) and draws.
// Layout and clicks need no GL context; drawing needs InitializeGraphics.
class UISystem final : public RuntimeSystem {
public:
    // One drawn graphic and its area (canvas units), in drawing order.
    struct Element {
        UIGraphic* Graphic = nullptr;
        Rect Area;
    };

    UISystem();
    UISystem(const UISystem&) = delete;
    UISystem& operator=(const UISystem&) = delete;
    ~UISystem() override;

    // The screen the canvas covers: its size in points and the framebuffer pixels per point.
    // Without a window it stays at 1920 x 1080 points, 1 pixel per point.
    void SetScreen(Vector2 sizePoints, float pixelsPerPoint = 1.0f);
    Vector2 ScreenSize() const { return m_ScreenSize; }
    float PixelsPerPoint() const { return m_PixelsPerPoint; }
    CanvasScaler& Scaler() { return m_Scaler; }
    // How far in from each edge of the screen (points) the parts a phone hides or keeps for
    // itself reach: a camera cut-out, rounded corners, the gesture strip. Objects with a
    // UISafeArea are laid out inside what is left. Negative insets count as 0.
    struct Insets {
        float Left = 0.0f;
        float Top = 0.0f;
        float Right = 0.0f;
        float Bottom = 0.0f;
    };
    void SetSafeAreaInsets(const Insets& insets);
    const Insets& SafeAreaInsets() const { return m_SafeAreaInsets; }
    // The safe area in canvas units (the whole canvas without insets).
    Rect SafeArea() const;
    // Screen points per canvas unit, and the canvas size in units.
    float ScaleFactor() const { return m_Scaler.ScaleFactor(m_ScreenSize); }
    Vector2 CanvasSize() const { return m_Scaler.CanvasSize(m_ScreenSize); }

    void PollInput() override;

    // Lays out the current hierarchy; Elements() then lists what would be drawn.
    void Layout();
    const std::vector<Element>& Elements() const { return m_Elements; }
    // The topmost raycast target of the latest layout under a canvas point; null when none.
    UIGraphic* HitTest(Vector2 canvasPoint) const;

    // Creates the Dear ImGui context, loads the font (a TTF file; baked at a few sizes) and the
    // OpenGL 3 backend, for a desktop GL or (gles) an OpenGL ES context, which must be current.
    // A font that cannot be read is logged as an error and Dear ImGui's own small font is used
    // instead. False when the backend fails.
    bool InitializeGraphics(const std::filesystem::path& fontFile, bool gles = false);
    void ShutdownGraphics();
    bool GraphicsReady() const { return m_GraphicsReady; }
    // The GL side of the drawing (Dear ImGui's program, buffers and font texture) released while
    // the context that holds it is still current, before the context goes, and made again on
    // the next one. The baked fonts and the layout stay in memory. Restore is false, with an
    // error logged, when the backend cannot build its objects.
    void ReleaseDeviceObjects();
    bool RestoreDeviceObjects();
    // Draws the world-space labels (seen by camera, when there is one) and the canvas into the
    // current framebuffer.
    void Draw(const Camera* camera);
    // Invoked while drawing, inside the Dear ImGui frame, for debug windows.
    Notification<> OnGui;

private:
    struct Pointer {
        bool Active = false;
        std::int64_t Id = 0;
        WeakHandle<UIButton> Pressed;
        WeakHandle<UIDragControl> Dragged;
    };
    static constexpr std::int64_t MousePointerId = -1;

    // placedArea, when given, is where a parent's UIVerticalLayout put the object.
    void LayoutObject(const SceneObject& object, const Rect& parentArea, const Rect* placedArea);
    UIButton* ButtonAt(Vector2 canvasPoint) const;
    void UpdateHover(bool mouseFree, Vector2 mousePoint);
    void Press(std::int64_t id, Vector2 canvasPoint);
    void Release(std::int64_t id, Vector2 canvasPoint);
    void Cancel(std::int64_t id);
    void Move(std::int64_t id, Vector2 canvasPoint);
    Pointer* FindPointer(std::int64_t id);
    Vector2 ScreenToCanvas(Vector2 screenPoint) const { return m_Scaler.ScreenToCanvas(screenPoint, m_ScreenSize); }
    bool LoadFonts(const std::filesystem::path& fontFile);
    void DrawWorldTexts(UIDrawContext& context, const Camera& camera) const;

    CanvasScaler m_Scaler;
    Insets m_SafeAreaInsets;
    Rect m_SafeCanvasArea;
    Vector2 m_ScreenSize{1920.0f, 1080.0f};
    float m_PixelsPerPoint = 1.0f;
    std::vector<Element> m_Elements;
    std::vector<const Transform*> m_Roots; // reused by each layout, in drawing order
    std::array<Pointer, 11> m_Pointers{};
    WeakHandle<UIButton> m_Hovered;
    bool m_GraphicsReady = false;
    // Dear ImGui's GL side, on the current context (see ReleaseDeviceObjects).
    bool m_BackendReady = false;
    bool m_Gles = false;
    std::vector<unsigned char> m_FontData;
    UIFontSet m_Fonts;
};

} // namespace engine
