#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/Vector2.h"
#include "engine/ui/UIGraphic.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

template <typename T>
class FieldList;
class SceneObject;
class UIButton;

// A graphic that follows a pointer dragged over it: the UI system hands it the pointer that went
// down on it (a finger, or the left mouse button while the mouse is free) and every later
// position of that pointer until it is lifted or cancelled, even outside its area. One pointer at
// a time; a second one landing on it is ignored.
class UIDragControl : public UIGraphic {
public:
    static void Describe(FieldList<UIDragControl>& fields);

    bool IsDragged() const { return m_Pointer.has_value(); }

    // Called by the UI system; points in canvas units. Down returns false when already dragged.
    bool PointerDown(std::int64_t pointerId, Vector2 point);
    void PointerMove(std::int64_t pointerId, Vector2 point);
    void PointerUp(std::int64_t pointerId);

protected:
    UIDragControl() : UIGraphic(Color(1.0f, 1.0f, 1.0f, 0.0f), true) {}

    virtual void OnDragBegin(Vector2 point) = 0;
    virtual void OnDrag(Vector2 point, Vector2 delta) = 0;
    virtual void OnDragEnd() = 0;

    // A dragged control lets go when it is switched off, so nothing stays held.
    void OnDisable() override;

private:
    std::optional<std::int64_t> m_Pointer;
    Vector2 m_Last;
};

// A virtual stick for the movement axes. It rests at m_RestPosition (canvas units from the lower
// left corner of its area); a pointer going down anywhere in the area puts the stick's centre
// there, and dragging moves the knob up to m_Radius away, which reads -1..1 on each axis
// (further drags pull the centre along). Lifting the pointer centres it again.
class UITouchStick : public UIDragControl {
public:
    static void Describe(FieldList<UITouchStick>& fields);

    std::string_view TypeName() const override { return "UITouchStick"; }
    // The stick's value: x sideways, y forwards, length at most 1.
    Vector2 Value() const { return m_Value; }

    void Draw(UIDrawContext& context, const Rect& area) const override;

protected:
    void OnDragBegin(Vector2 point) override;
    void OnDrag(Vector2 point, Vector2 delta) override;
    void OnDragEnd() override;

private:
    void Publish(Vector2 value);

    std::string m_HorizontalAxis = "Horizontal";
    std::string m_VerticalAxis = "Vertical";
    // Canvas units.
    float m_Radius = 130.0f;
    Vector2 m_RestPosition{300.0f, 280.0f};
    Color m_BaseColor{1.0f, 1.0f, 1.0f, 0.18f};
    Color m_KnobColor{1.0f, 1.0f, 1.0f, 0.55f};
    Vector2 m_Centre;
    Vector2 m_Knob;
    Vector2 m_Value;
};

// A look area: dragging over it turns the look axes by m_DegreesPerUnit per canvas unit moved
// (right and up are positive), as a mouse turns them.
class UITouchLook : public UIDragControl {
public:
    static void Describe(FieldList<UITouchLook>& fields);

    std::string_view TypeName() const override { return "UITouchLook"; }
    void Draw(UIDrawContext& context, const Rect& area) const override;

protected:
    void OnDragBegin(Vector2 point) override;
    void OnDrag(Vector2 point, Vector2 delta) override;
    void OnDragEnd() override;

private:
    std::string m_HorizontalAxis = "Mouse X";
    std::string m_VerticalAxis = "Mouse Y";
    float m_DegreesPerUnit = 0.25f;
};

// Beside a UIButton: holds the named input button (m_ButtonName, "Jump") while the UIButton is
// pressed, so that an on-screen button works like its key.
class UIInputButton : public Component {
public:
    static void Describe(FieldList<UIInputButton>& fields);

    std::string_view TypeName() const override { return "UIInputButton"; }
    const std::string& ButtonName() const { return m_ButtonName; }

protected:
    void OnCreate() override;
    void OnUpdate() override;
    void OnDisable() override;

private:
    void SetHeld(bool held);

    std::string m_ButtonName;
    UIButton* m_Button = nullptr;
    bool m_Held = false;
};

// Shows m_Controls exactly while the on-screen touch controls are wanted (a touch screen in use,
// or asked for), checked every frame, so the first finger on a touch screen brings them up.
class UITouchControls : public Component {
public:
    static void Describe(FieldList<UITouchControls>& fields);

    std::string_view TypeName() const override { return "UITouchControls"; }

protected:
    void OnEnable() override;
    void OnUpdate() override;

private:
    void Apply();

    WeakHandle<SceneObject> m_Controls;
};

} // namespace engine
