#pragma once

#include "engine/core/Notification.h"
#include "engine/ui/UIDrawContext.h"
#include "engine/ui/UIGraphic.h"

#include <string>
#include <string_view>

namespace engine {

template <typename T>
class FieldList;

// A pressable rectangle with an optional label. A click is a press (left mouse button while the
// mouse is not captured, or a finger) that begins and ends over the button; at the release the
// button's OnClick listeners run, in the order they were added. While not interactable the
// button is drawn in its disabled colour and ignores presses. Presses that land on a child
// graphic (an icon, a star) count for the button too.
class UIButton : public UIGraphic {
public:
    // The settings data may give (see UITypes.cpp).
    static void Describe(FieldList<UIButton>& fields);

    UIButton() : UIGraphic(Color(0.16f, 0.18f, 0.22f, 0.9f), true) {}
    std::string_view TypeName() const override { return "UIButton"; }

    // Listeners of the click (the engine's notification: add, remove by equality, invoke).
    Notification<> OnClick;

    bool Interactable() const { return m_Interactable; }
    void SetInteractable(bool interactable) { m_Interactable = interactable; }
    // Clicks the button as a pointer would: the listeners run if the button is enabled, on an
    // active object and interactable; otherwise nothing happens.
    void Click();

    const std::string& Label() const { return m_Label; }
    void SetLabel(std::string_view label) { m_Label.assign(label); }
    float LabelFontSize() const { return m_LabelFontSize; }
    void SetLabelFontSize(float size);
    const Color& LabelColor() const { return m_LabelColor; }
    void SetLabelColor(const Color& color) { m_LabelColor = color; }

    // The background colours of the four states (normal is GetColor()).
    const Color& HighlightedColor() const { return m_HighlightedColor; }
    void SetHighlightedColor(const Color& color) { m_HighlightedColor = color; }
    const Color& PressedColor() const { return m_PressedColor; }
    void SetPressedColor(const Color& color) { m_PressedColor = color; }
    const Color& DisabledColor() const { return m_DisabledColor; }
    void SetDisabledColor(const Color& color) { m_DisabledColor = color; }

    // A pointer went down on the button and has not been released yet.
    bool IsPressed() const { return m_PressCount > 0; }
    // The (uncaptured) mouse is over the button.
    bool IsHovered() const { return m_Hovered; }
    // The background colour for the current state.
    const Color& CurrentColor() const;

    void Draw(UIDrawContext& context, const Rect& area) const override;

private:
    friend class UISystem;

    std::string m_Label;
    float m_LabelFontSize = 36.0f;
    Color m_LabelColor = Color::White();
    Color m_HighlightedColor{0.24f, 0.27f, 0.33f, 0.95f};
    Color m_PressedColor{0.10f, 0.11f, 0.14f, 0.95f};
    Color m_DisabledColor{0.16f, 0.18f, 0.22f, 0.4f};
    bool m_Interactable = true;
    bool m_Hovered = false;
    int m_PressCount = 0;
};

} // namespace engine
