/*
 * Lays out the UI tree, routes mouse and touch presses into it and draws it through Dear ImGui.
 * Layout walks the world's roots and rebuilds one flat list of graphics with their areas; drawing
 * runs through it forwards and hit testing backwards, so the graphic drawn last is the first to be
 * hit. PollInput lays out, updates the hover and feeds the pointers to Press, Move, Release and
 * Cancel, which share a table of what each pointer holds. Draw lays out again, and needs
 * InitializeGraphics to have succeeded and any ReleaseDeviceObjects to have been followed by
 * RestoreDeviceObjects.
 */
#include "engine/ui/UISystem.h"

#include "engine/assets/AssetFile.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIGraphic.h"
#include "engine/ui/UIRect.h"
#include "engine/ui/UISafeArea.h"
#include "engine/ui/UITouchControls.h"
#include "engine/ui/UIVerticalLayout.h"
#include "engine/ui/UIWorldText.h"

#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>

#include <algorithm>
#include <string>

namespace engine {

namespace {

// Pixel sizes the font is baked at; text is drawn with the nearest larger one.
constexpr std::array<float, 3> FontPixelSizes{20.0f, 40.0f, 80.0f};

// Latin, Latin-1 and Latin Extended-A: enough for nicknames in most European languages.
constexpr ImWchar GlyphRanges[] = {0x0020, 0x00FF, 0x0100, 0x017F, 0};

} // namespace

UISystem::UISystem()
{
    // Each layout clears and refills both lists, so up to these sizes it does not have to grow
    // them.
    m_Elements.reserve(256);
    m_Roots.reserve(64);
}

UISystem::~UISystem() { ShutdownGraphics(); }

void UISystem::SetScreen(Vector2 sizePoints, float pixelsPerPoint)
{
    // The checks are negated comparisons so that NaN fails them as well. A screen of size zero is
    // accepted, but the pixel ratio must be above zero.
    if (!(sizePoints.x >= 0.0f && sizePoints.y >= 0.0f) || !(pixelsPerPoint > 0.0f)) {
        Log::Error("UISystem.SetScreen: bad screen {} at {} pixels per point", sizePoints, pixelsPerPoint);
        return;
    }
    m_ScreenSize = sizePoints;
    m_PixelsPerPoint = pixelsPerPoint;
}

void UISystem::SetSafeAreaInsets(const Insets& insets)
{
    // A negative inset would push the safe area past the canvas edge, so it counts as zero.
    m_SafeAreaInsets = Insets{std::max(insets.Left, 0.0f), std::max(insets.Top, 0.0f), std::max(insets.Right, 0.0f),
                              std::max(insets.Bottom, 0.0f)};
}

Rect UISystem::SafeArea() const
{
    // Insets are given in screen points: at a scale factor of 2, an inset of 40 points takes 20
    // canvas units.
    const float unitsPerPoint = 1.0f / ScaleFactor();
    const Vector2 canvas = CanvasSize();
    // Screen and canvas both have y up: the bottom inset raises the lower edge.
    const Vector2 min{m_SafeAreaInsets.Left * unitsPerPoint, m_SafeAreaInsets.Bottom * unitsPerPoint};
    const Vector2 max{canvas.x - m_SafeAreaInsets.Right * unitsPerPoint, canvas.y - m_SafeAreaInsets.Top * unitsPerPoint};
    // Insets wider than the screen leave an empty area in the middle rather than a negative one.
    const Vector2 clampedMax{std::max(max.x, min.x), std::max(max.y, min.y)};
    return Rect::FromMinMax(min, clampedMax);
}

// Rebuilds m_Elements from nothing, so references into the list do not outlive a call.
// m_SafeCanvasArea is set before the walk because LayoutObject reads it.
void UISystem::Layout()
{
    m_Elements.clear();
    m_SafeCanvasArea = SafeArea();
    const Rect canvas{Vector2::Zero(), CanvasSize()};
    const auto sortOrder = [](const Transform* root) {
        const UIRect* rect = root->GetSceneObject().GetComponent<UIRect>();
        return rect != nullptr ? rect->SortOrder() : 0;
    };
    // An insertion sort, stable and without the buffer std::stable_sort may allocate; there are
    // a handful of roots, almost all of order 0.
    m_Roots.clear();
    for (const Transform* root : World::Current().Roots()) {
        const int order = sortOrder(root);
        // Steps back only past strictly greater orders, which keeps equal ones in world order: a
        // new 0 going into 0, 0, 5 lands after the second 0.
        auto at = m_Roots.end();
        while (at != m_Roots.begin() && sortOrder(*(at - 1)) > order) {
            --at;
        }
        m_Roots.insert(at, root);
    }
    for (const Transform* root : m_Roots) {
        LayoutObject(root->GetSceneObject(), canvas, nullptr);
    }
}

// Lays out one object and then its children, depth first, so a parent's graphics enter m_Elements
// before those of its children. A placedArea is a row chosen by the parent's vertical layout and
// takes the place of what the object's UIRect would compute. An inactive or dying object is
// skipped with its whole subtree, and the rects in it keep the area they had.
void UISystem::LayoutObject(const SceneObject& object, const Rect& parentArea, const Rect* placedArea)
{
    if (!object.ActiveInHierarchy() || object.IsDestroying()) {
        return;
    }
    // An object kept to the safe area lays out in the part of its parent's area inside it.
    Rect available = parentArea;
    // A pass of its own, because the UISafeArea may come after the UIRect among the components,
    // and the rect needs the narrowed area.
    for (Component* component : object.Components()) {
        if (dynamic_cast<UISafeArea*>(component) != nullptr && component->Enabled()) {
            const Vector2 min{std::max(parentArea.Min.x, m_SafeCanvasArea.Min.x),
                              std::max(parentArea.Min.y, m_SafeCanvasArea.Min.y)};
            const Vector2 max{std::min(parentArea.Max().x, m_SafeCanvasArea.Max().x),
                              std::min(parentArea.Max().y, m_SafeCanvasArea.Max().y)};
            // A parent wholly outside the safe area gives a size of zero here, not a negative one.
            available = Rect::FromMinMax(min, {std::max(max.x, min.x), std::max(max.y, min.y)});
        }
    }
    Rect area = available;
    const UIVerticalLayout* layout = nullptr;
    for (Component* component : object.Components()) {
        if (auto* rect = dynamic_cast<UIRect*>(component)) {
            // Without a UIRect the object takes the available area unchanged, so plain grouping
            // objects hand their parent's area on to their children.
            area = placedArea != nullptr ? *placedArea : rect->ComputeArea(available);
            rect->m_Area = area;
        } else if (auto* stack = dynamic_cast<UIVerticalLayout*>(component); stack != nullptr && stack->Enabled()) {
            layout = stack;
        }
    }
    // Graphics are collected only once area is final, since one may stand before the UIRect in the
    // component list.
    for (Component* component : object.Components()) {
        auto* graphic = dynamic_cast<UIGraphic*>(component);
        if (graphic != nullptr && graphic->IsActiveAndEnabled()) {
            m_Elements.push_back({graphic, area});
        }
    }
    const Transform& transform = object.GetTransform();
    // Rows are stacked downwards from the padded top edge, as y points up.
    float rowTop = layout != nullptr ? area.Max().y - layout->Padding() : 0.0f;
    for (int i = 0; i < transform.ChildCount(); ++i) {
        const SceneObject& child = transform.GetChild(i)->GetSceneObject();
        // Children without a UIRect are not rows: they get the stack's whole area and leave rowTop
        // alone.
        const UIRect* childRect = layout != nullptr ? child.GetComponent<UIRect>() : nullptr;
        // A row being destroyed (removed at the end of the frame) already takes no room.
        if (childRect == nullptr || !child.ActiveInHierarchy() || child.IsDestroying()) {
            LayoutObject(child, area, nullptr);
            continue;
        }
        const Rect row = layout->RowArea(area, rowTop, childRect->SizeDelta().y);
        LayoutObject(child, area, &row);
        // With rowTop at 290, a row 40 high and a spacing of 5, the next row starts at 245.
        rowTop -= row.Size.y + layout->Spacing();
    }
}

UIGraphic* UISystem::HitTest(Vector2 canvasPoint) const
{
    // The last element drawn lies on top, so the search runs from the end. Graphics that are not
    // raycast targets let the point through to those below.
    for (auto element = m_Elements.rbegin(); element != m_Elements.rend(); ++element) {
        if (element->Graphic->RaycastTarget() && element->Area.Contains(canvasPoint)) {
            return element->Graphic;
        }
    }
    return nullptr;
}

UIButton* UISystem::ButtonAt(Vector2 canvasPoint) const
{
    const UIGraphic* hit = HitTest(canvasPoint);
    if (hit == nullptr) {
        return nullptr;
    }
    // The graphic hit may be a label or icon inside the button, hence the search through its
    // parents. If the button found is disabled the answer is null, and no other graphic under the
    // point is tried.
    UIButton* button = hit->GetSceneObject().GetComponentInParent<UIButton>();
    return button != nullptr && button->IsActiveAndEnabled() ? button : nullptr;
}

void UISystem::PollInput()
{
    // The scene may have changed since the last draw, and the hit tests below rely on current
    // areas and live graphics.
    Layout();
    const bool mouseFree = !Input::MouseCaptured();
    const Vector2 mouse = ScreenToCanvas(Input::MousePosition());
    UpdateHover(mouseFree, mouse);

    if (!mouseFree) {
        // Capturing the mouse drops a press in progress without a click.
        Cancel(MousePointerId);
    } else {
        // Down and up are tested separately, so a click that starts and ends within one frame is
        // both pressed and released.
        if (Input::GetMouseButtonDown(MouseButton::Left)) {
            Press(MousePointerId, mouse);
        } else if (Input::GetMouseButton(MouseButton::Left)) {
            Move(MousePointerId, mouse);
        }
        if (Input::GetMouseButtonUp(MouseButton::Left)) {
            Release(MousePointerId, mouse);
        }
    }
    // Touches are handled whether or not the mouse is captured, each finger under its own id.
    for (int i = 0; i < Input::TouchCount(); ++i) {
        const Touch& touch = Input::GetTouch(i);
        switch (touch.Phase) {
        case TouchPhase::Began:
            Press(touch.FingerId, ScreenToCanvas(touch.Position));
            break;
        case TouchPhase::Ended:
            Release(touch.FingerId, ScreenToCanvas(touch.Position));
            break;
        case TouchPhase::Canceled:
            Cancel(touch.FingerId);
            break;
        case TouchPhase::Moved:
            Move(touch.FingerId, ScreenToCanvas(touch.Position));
            break;
        case TouchPhase::Stationary:
            break;
        }
    }
}

// Keeps the hover flag on at most one button, touching the flags only when the button under the
// mouse changes. Interactable is not looked at here, so a button that cannot be pressed is still
// hovered.
void UISystem::UpdateHover(bool mouseFree, Vector2 mousePoint)
{
    UIButton* hovered = mouseFree ? ButtonAt(mousePoint) : nullptr;
    UIButton* previous = m_Hovered.Get();
    if (previous == hovered) {
        return;
    }
    if (previous != nullptr) {
        previous->m_Hovered = false;
    }
    if (hovered != nullptr) {
        hovered->m_Hovered = true;
    }
    m_Hovered = hovered;
}

UISystem::Pointer* UISystem::FindPointer(std::int64_t id)
{
    for (Pointer& pointer : m_Pointers) {
        if (pointer.Active && pointer.Id == id) {
            return &pointer;
        }
    }
    return nullptr;
}

void UISystem::Press(std::int64_t id, Vector2 canvasPoint)
{
    // If this id still holds a press whose end was not seen, it is let go first. That keeps one
    // slot per id and the press counts balanced.
    Cancel(id);
    // Only the topmost graphic itself can be a drag control, unlike buttons, which are also looked
    // for among its ancestors.
    if (auto* drag = dynamic_cast<UIDragControl*>(HitTest(canvasPoint)); drag != nullptr && drag->IsActiveAndEnabled()) {
        // A control that refuses the pointer still swallows the press; no button is tried in its
        // place.
        if (!drag->PointerDown(id, canvasPoint)) {
            return;
        }
        for (Pointer& pointer : m_Pointers) {
            if (!pointer.Active) {
                pointer = Pointer{.Active = true, .Id = id, .Pressed = {}, .Dragged = drag};
                return;
            }
        }
        // All slots are taken. The control has already accepted the pointer, so it must be told of
        // the end here, as no later Release would find it.
        drag->PointerUp(id);
        return;
    }
    UIButton* button = ButtonAt(canvasPoint);
    // No slot is taken for a button that is not interactable, so the matching release finds
    // nothing to click.
    if (button == nullptr || !button->Interactable()) {
        return;
    }
    for (Pointer& pointer : m_Pointers) {
        if (!pointer.Active) {
            pointer = Pointer{.Active = true, .Id = id, .Pressed = button, .Dragged = {}};
            // A count rather than a flag, because two fingers may hold the same button and lifting
            // one must leave it pressed.
            ++button->m_PressCount;
            return;
        }
    }
}

void UISystem::Release(std::int64_t id, Vector2 canvasPoint)
{
    Pointer* pointer = FindPointer(id);
    if (pointer == nullptr) {
        return;
    }
    // Both targets are copied out and the slot is freed before any callback runs, so code reached
    // from PointerUp or Click finds this pointer already gone.
    UIButton* pressed = pointer->Pressed.Get();
    UIDragControl* dragged = pointer->Dragged.Get();
    *pointer = Pointer{};
    if (dragged != nullptr) {
        // The control gets the final position before the end of the drag, as the release may lie
        // elsewhere than the last move.
        dragged->PointerMove(id, canvasPoint);
        dragged->PointerUp(id);
    }
    if (pressed == nullptr) {
        return;
    }
    --pressed->m_PressCount;
    // The click counts only if the pointer is let go over the button it went down on; sliding off
    // first drops it.
    if (ButtonAt(canvasPoint) == pressed) {
        pressed->Click();
        // Listeners may have changed or destroyed parts of the canvas; later pointers of this
        // frame must not see the old layout.
        Layout();
    }
}

void UISystem::Cancel(std::int64_t id)
{
    // An id without a slot is ignored, which lets Press and PollInput call this without checking
    // first.
    Pointer* pointer = FindPointer(id);
    if (pointer == nullptr) {
        return;
    }
    if (UIButton* pressed = pointer->Pressed.Get()) {
        --pressed->m_PressCount;
    }
    UIDragControl* dragged = pointer->Dragged.Get();
    *pointer = Pointer{};
    // A drag control hears of a cancel as an ordinary PointerUp, but without the final move that
    // Release sends.
    if (dragged != nullptr) {
        dragged->PointerUp(id);
    }
}

void UISystem::Move(std::int64_t id, Vector2 canvasPoint)
{
    const Pointer* pointer = FindPointer(id);
    if (pointer == nullptr) {
        return;
    }
    // Pressed buttons do not follow movement; where the pointer ends up matters to them only in
    // Release.
    if (UIDragControl* dragged = pointer->Dragged.Get()) {
        dragged->PointerMove(id, canvasPoint);
    }
}

// Needs a current Dear ImGui context, since the fonts go into its atlas. Returns false when the
// built-in font had to be used.
bool UISystem::LoadFonts(const std::filesystem::path& fontFile)
{
    ImGuiIO& io = ImGui::GetIO();
    std::string bytes;
    std::string why;
    const AssetFileResult read = ReadAssetFile(fontFile, bytes, why);
    m_FontData.assign(bytes.begin(), bytes.end());
    m_Fonts = UIFontSet{};
    // The bytes are tested rather than the result code, so a file that reads well but is empty
    // also falls back to the built-in font.
    if (m_FontData.empty()) {
        Log::Error("UISystem: cannot read the font \"{}\" (the file {}); using the built-in font", fontFile.string(),
                   read == AssetFileResult::Read ? "is empty" : DescribeAssetFileResult(read, why));
        m_Fonts.Fonts[0] = io.Fonts->AddFontDefault();
        m_Fonts.PixelSizes[0] = 13.0f;
        m_Fonts.Count = 1;
        return false;
    }
    for (float pixels : FontPixelSizes) {
        ImFontConfig config;
        // The atlas reads the file's bytes from m_FontData, which lives as long as the atlas.
        config.FontDataOwnedByAtlas = false;
        // Less horizontal oversampling for big sizes keeps the atlas small.
        config.OversampleH = pixels < 30.0f ? 2 : 1;
        config.OversampleV = 1;
        ImFont* font = io.Fonts->AddFontFromMemoryTTF(m_FontData.data(), static_cast<int>(m_FontData.size()), pixels,
                                                      &config, GlyphRanges);
        // A size that fails leaves no gap, because Count names the next free slot: if 40 fails,
        // the set holds 20 and 80, still in ascending order.
        if (font == nullptr) {
            continue;
        }
        m_Fonts.Fonts[static_cast<std::size_t>(m_Fonts.Count)] = font;
        m_Fonts.PixelSizes[static_cast<std::size_t>(m_Fonts.Count)] = pixels;
        ++m_Fonts.Count;
    }
    return m_Fonts.Count > 0;
}

namespace {

const char* GlslVersion(bool gles) { return gles ? "#version 300 es" : "#version 330 core"; }

} // namespace

bool UISystem::InitializeGraphics(const std::filesystem::path& fontFile, bool gles)
{
    // A repeated call succeeds without looking at its arguments, so another font or kind of
    // context needs ShutdownGraphics first.
    if (m_GraphicsReady) {
        return true;
    }
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    // Null names keep Dear ImGui from writing its settings and log files to the working directory.
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    io.ConfigFlags |= ImGuiConfigFlags_NoMouseCursorChange;
    // An unreadable font file does not stop the start-up, as LoadFonts has then put the built-in
    // font in place.
    LoadFonts(fontFile);
    // The backend is built for OpenGL ES 3.0 (see CMakeLists.txt), which desktop GL 3.3 core
    // also runs; only its shaders' version line differs between the two contexts.
    if (!ImGui_ImplOpenGL3_Init(GlslVersion(gles))) {
        Log::Error("UISystem: the Dear ImGui OpenGL backend cannot start");
        ImGui::DestroyContext();
        return false;
    }
    // Kept so that RestoreDeviceObjects can pick the same shader version line. m_GraphicsReady
    // covers the Dear ImGui context and its fonts, m_BackendReady only the GL side, which can be
    // released and restored on its own.
    m_Gles = gles;
    m_GraphicsReady = true;
    m_BackendReady = true;
    return true;
}

void UISystem::ShutdownGraphics()
{
    if (!m_GraphicsReady) {
        return;
    }
    // The backend keeps its data in the Dear ImGui context, so it has to go first; after
    // ReleaseDeviceObjects it is already gone.
    if (m_BackendReady) {
        ImGui_ImplOpenGL3_Shutdown();
        m_BackendReady = false;
    }
    // The atlas goes with the context. Only then may m_FontData be cleared, as the atlas reads
    // from it, and the font pointers are dropped because they no longer point to anything.
    ImGui::DestroyContext();
    m_Fonts = UIFontSet{};
    m_FontData.clear();
    m_GraphicsReady = false;
}

// The backend is shut down and started again rather than asked to rebuild its objects in place:
// it keeps the sizes of the buffers it made, and would write past the empty buffers of a new
// context.
void UISystem::ReleaseDeviceObjects()
{
    if (m_GraphicsReady && m_BackendReady) {
        ImGui_ImplOpenGL3_Shutdown();
        m_BackendReady = false;
    }
}

bool UISystem::RestoreDeviceObjects()
{
    // The Dear ImGui context and the fonts outlive a release, so only the backend is started
    // again. Without a context there is nothing to restore.
    if (!m_GraphicsReady) {
        return false;
    }
    if (!m_BackendReady) {
        if (!ImGui_ImplOpenGL3_Init(GlslVersion(m_Gles))) {
            Log::Error("UISystem: the Dear ImGui OpenGL backend cannot start on the new context");
            return false;
        }
        m_BackendReady = true;
    }
    return true;
}

void UISystem::Draw(const Camera* camera)
{
    if (!m_GraphicsReady || !m_BackendReady) {
        Log::Error("UISystem.Draw: {}", m_GraphicsReady ? "the GL side is released (RestoreDeviceObjects)"
                                                         : "InitializeGraphics has not succeeded");
        return;
    }
    // Game code may have moved, added or destroyed objects since PollInput, and the elements hold
    // plain pointers to their graphics.
    Layout();
    ImGuiIO& io = ImGui::GetIO();
    // The display size is in points and the scale turns it into pixels: 400 points at 2 pixels per
    // point cover 800 pixels.
    io.DisplaySize = ImVec2(m_ScreenSize.x, m_ScreenSize.y);
    io.DisplayFramebufferScale = ImVec2(m_PixelsPerPoint, m_PixelsPerPoint);
    // Dear ImGui requires a time step above zero, so a frame of no length is passed as 0.0001
    // seconds.
    io.DeltaTime = std::max(Time::UnscaledDeltaTime(), 1e-4f);
    ImGui_ImplOpenGL3_NewFrame();
    ImGui::NewFrame();

    // The background list lies beneath all Dear ImGui windows, so windows opened by OnGui
    // listeners cover the canvas. World texts go into it first and end up under the canvas
    // graphics.
    UIDrawContext context(*ImGui::GetBackgroundDrawList(), m_Fonts, ScaleFactor(), m_ScreenSize.y, m_PixelsPerPoint);
    if (camera != nullptr) {
        DrawWorldTexts(context, *camera);
    }
    for (const Element& element : m_Elements) {
        element.Graphic->Draw(context, element.Area);
    }
    OnGui.Invoke();

    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

void UISystem::DrawWorldTexts(UIDrawContext& context, const Camera& camera) const
{
    Vector2 screenPoint;
    // Labels are drawn in the order Visible gives them, with no sorting by distance. Empty ones
    // and those for which ScreenPosition returns false are skipped, so screenPoint is used only
    // after a successful call.
    for (const UIWorldText* label : UIWorldText::Visible()) {
        if (label->Text().empty() || !label->ScreenPosition(camera, m_ScreenSize, screenPoint)) {
            continue;
        }
        context.TextAtScreenPoint(screenPoint, label->Text(), label->FontSize(), label->GetColor(), label->Shadow());
    }
}

} // namespace engine
