/*
 * Turns dragged pointers and pressed buttons into on-screen input. UIDragControl holds one pointer
 * id from PointerDown until PointerUp or OnDisable and passes the moves of that pointer to its
 * hooks. The stick publishes absolute axis values and so has to publish zero when let go, while
 * the look area adds an angle for each move and has nothing to undo.
 */
#include "engine/ui/UITouchControls.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIDrawContext.h"

namespace engine {

// --- UIDragControl ---

bool UIDragControl::PointerDown(std::int64_t pointerId, Vector2 point)
{
    if (m_Pointer) {
        return false;
    }
    m_Pointer = pointerId;
    m_Last = point;
    OnDragBegin(point);
    return true;
}

void UIDragControl::PointerMove(std::int64_t pointerId, Vector2 point)
{
    // An empty optional equals no id, so moves without a drag are dropped here too. A repeated
    // position calls no OnDrag.
    if (m_Pointer != pointerId || point == m_Last) {
        return;
    }
    const Vector2 delta = point - m_Last;
    m_Last = point;
    OnDrag(point, delta);
}

void UIDragControl::PointerUp(std::int64_t pointerId)
{
    if (m_Pointer != pointerId) {
        return;
    }
    m_Pointer.reset();
    OnDragEnd();
}

void UIDragControl::OnDisable()
{
    // The pointer is cleared before OnDragEnd, so IsDragged is already false in the hook and a
    // late PointerUp for the same id cannot end the drag twice.
    if (m_Pointer) {
        m_Pointer.reset();
        OnDragEnd();
    }
}

// --- UITouchStick ---

void UITouchStick::OnDragBegin(Vector2 point)
{
    m_Centre = point;
    m_Knob = point;
    Publish(Vector2::Zero());
}

void UITouchStick::OnDrag(Vector2 point, Vector2 /*delta*/)
{
    const Vector2 offset = point - m_Centre;
    const float distance = offset.Magnitude();
    // With radius 130 and a pointer 200 units right of the centre, the centre moves 70 to the
    // right and the published x is 130 / 130 = 1.
    if (distance > m_Radius) {
        // Dragged past the rim: the centre follows, so turning back answers at once.
        m_Centre = point - offset * (m_Radius / distance);
    }
    m_Knob = point;
    Publish((m_Knob - m_Centre) / m_Radius);
}

void UITouchStick::OnDragEnd() { Publish(Vector2::Zero()); }

void UITouchStick::Publish(Vector2 value)
{
    m_Value = value;
    Input::SetOnScreenAxis(m_HorizontalAxis, value.x);
    Input::SetOnScreenAxis(m_VerticalAxis, value.y);
}

void UITouchStick::Draw(UIDrawContext& context, const Rect& area) const
{
    context.FillRect(area, GetColor());
    const Vector2 centre = IsDragged() ? m_Centre : area.Min + m_RestPosition;
    const Vector2 knob = IsDragged() ? m_Knob : centre;
    context.FillCircle(centre, m_Radius, m_BaseColor);
    context.StrokeCircle(centre, m_Radius, 4.0f, m_KnobColor);
    context.FillCircle(knob, m_Radius * 0.42f, m_KnobColor);
}

// --- UITouchLook ---

void UITouchLook::OnDragBegin(Vector2 /*point*/) {}

void UITouchLook::OnDrag(Vector2 /*point*/, Vector2 delta)
{
    // At 0.25 degrees per unit, a move of 40 units to the right adds 10 degrees.
    Input::AddOnScreenLook(m_HorizontalAxis, delta.x * m_DegreesPerUnit);
    Input::AddOnScreenLook(m_VerticalAxis, delta.y * m_DegreesPerUnit);
}

void UITouchLook::OnDragEnd() {}

void UITouchLook::Draw(UIDrawContext& context, const Rect& area) const { context.FillRect(area, GetColor()); }

// --- UIInputButton ---

void UIInputButton::OnCreate()
{
    m_Button = GetComponent<UIButton>();
    if (m_Button == nullptr) {
        Log::Error("UIInputButton on '{}' needs a UIButton on the same object", GetSceneObject().Name());
    }
    // Clearing an unknown name makes SetHeld return early from then on, so the error is logged
    // here once and Input is not handed that name.
    if (m_ButtonName.empty() || !Input::HasButton(m_ButtonName)) {
        Log::Error("UIInputButton on '{}': there is no input button named \"{}\"", GetSceneObject().Name(),
                   m_ButtonName);
        m_ButtonName.clear();
    }
}

void UIInputButton::OnUpdate() { SetHeld(m_Button != nullptr && m_Button->IsPressed()); }

// Lets go of a button still held when the component is switched off.
void UIInputButton::OnDisable() { SetHeld(false); }

void UIInputButton::SetHeld(bool held)
{
    // OnUpdate calls this with the current state every time; only a change is passed on to Input.
    if (held == m_Held || m_ButtonName.empty()) {
        return;
    }
    m_Held = held;
    Input::SetOnScreenButton(m_ButtonName, held);
}

// --- UITouchControls ---

void UITouchControls::OnEnable() { Apply(); }

void UITouchControls::OnUpdate() { Apply(); }

void UITouchControls::Apply()
{
    SceneObject* controls = m_Controls.Get();
    if (controls != nullptr && controls->ActiveSelf() != Input::TouchControlsWanted()) {
        controls->SetActive(Input::TouchControlsWanted());
    }
}

} // namespace engine
