/*
 * Lists the fields of the UI components that data may set, and registers the components and their
 * enums under the names data uses. Each Describe pairs a quoted name with a member pointer, and a
 * graphic first takes over the list of its base through Inherit. RegisterUITypes then ties type
 * names to the classes. The quoted names are separate from the C++ identifiers, so renaming a
 * member does not by itself change the name data gives.
 */
#include "engine/ui/UITypes.h"

#include "engine/assets/FieldList.h"
#include "engine/assets/TypeRegistry.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIGraphic.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIPanel.h"
#include "engine/ui/UIRect.h"
#include "engine/ui/UISafeArea.h"
#include "engine/ui/UIShape.h"
#include "engine/ui/UIText.h"
#include "engine/ui/UITouchControls.h"
#include "engine/ui/UIVerticalLayout.h"
#include "engine/ui/UIWorldText.h"

namespace engine {

// UIRect inherits no list and is registered without bases, so these are all its settings.
void UIRect::Describe(FieldList<UIRect>& fields)
{
    fields.Add("m_AnchorMin", &UIRect::m_AnchorMin);
    fields.Add("m_AnchorMax", &UIRect::m_AnchorMax);
    fields.Add("m_Pivot", &UIRect::m_Pivot);
    fields.Add("m_AnchoredPosition", &UIRect::m_AnchoredPosition);
    fields.Add("m_SizeDelta", &UIRect::m_SizeDelta);
    fields.Add("m_SortOrder", &UIRect::m_SortOrder);
}

// The settings common to the graphics. UIGraphic is not registered as a component itself; its
// fields reach data through the Inherit calls of the types built on it.
void UIGraphic::Describe(FieldList<UIGraphic>& fields)
{
    fields.Add("m_Color", &UIGraphic::m_Color);
    fields.Add("m_RaycastTarget", &UIGraphic::m_RaycastTarget);
}

// A panel adds no settings of its own, but without Inherit its colour and raycast target could not
// be set from data.
void UIPanel::Describe(FieldList<UIPanel>& fields) { fields.Inherit<UIGraphic>(); }

void UIText::Describe(FieldList<UIText>& fields)
{
    fields.Inherit<UIGraphic>();
    fields.Add("m_Text", &UIText::m_Text);
    fields.Add("m_FontSize", &UIText::m_FontSize);
    // An enum field; the names for its values are the ones registered for UITextAlignment in
    // RegisterUITypes.
    fields.Add("m_Alignment", &UIText::m_Alignment);
}

void UIImage::Describe(FieldList<UIImage>& fields)
{
    fields.Inherit<UIGraphic>();
    fields.Add("m_FillAmount", &UIImage::m_FillAmount);
    fields.Add("m_FillMethod", &UIImage::m_FillMethod);
    fields.Add("m_FillReversed", &UIImage::m_FillReversed);
}

void UIShape::Describe(FieldList<UIShape>& fields)
{
    fields.Inherit<UIGraphic>();
    fields.Add("m_Shape", &UIShape::m_Shape);
    fields.Add("m_Outline", &UIShape::m_Outline);
}

void UIButton::Describe(FieldList<UIButton>& fields)
{
    fields.Inherit<UIGraphic>();
    fields.Add("m_Label", &UIButton::m_Label);
    fields.Add("m_LabelFontSize", &UIButton::m_LabelFontSize);
    fields.Add("m_LabelColor", &UIButton::m_LabelColor);
    fields.Add("m_HighlightedColor", &UIButton::m_HighlightedColor);
    fields.Add("m_PressedColor", &UIButton::m_PressedColor);
    fields.Add("m_DisabledColor", &UIButton::m_DisabledColor);
    fields.Add("m_Interactable", &UIButton::m_Interactable);
}

// A world label is not a UIGraphic, so it lists its own m_Color instead of inheriting one, and it
// has no raycast target.
void UIWorldText::Describe(FieldList<UIWorldText>& fields)
{
    fields.Add("m_Text", &UIWorldText::m_Text);
    fields.Add("m_FontSize", &UIWorldText::m_FontSize);
    fields.Add("m_Color", &UIWorldText::m_Color);
    fields.Add("m_Offset", &UIWorldText::m_Offset);
    fields.Add("m_MaxDistance", &UIWorldText::m_MaxDistance);
    fields.Add("m_Shadow", &UIWorldText::m_Shadow);
}

// Adds nothing, but is the link through which the stick and the look area get the fields of
// UIGraphic.
void UIDragControl::Describe(FieldList<UIDragControl>& fields) { fields.Inherit<UIGraphic>(); }

void UITouchStick::Describe(FieldList<UITouchStick>& fields)
{
    // Brings in the UIGraphic fields by way of UIDragControl. The centre, knob and value are left
    // out of the list because each drag sets them anew.
    fields.Inherit<UIDragControl>();
    fields.Add("m_HorizontalAxis", &UITouchStick::m_HorizontalAxis);
    fields.Add("m_VerticalAxis", &UITouchStick::m_VerticalAxis);
    fields.Add("m_Radius", &UITouchStick::m_Radius);
    fields.Add("m_RestPosition", &UITouchStick::m_RestPosition);
    fields.Add("m_BaseColor", &UITouchStick::m_BaseColor);
    fields.Add("m_KnobColor", &UITouchStick::m_KnobColor);
}

// The axis names are plain strings, so data can point a look area at other axes than the default
// "Mouse X" and "Mouse Y".
void UITouchLook::Describe(FieldList<UITouchLook>& fields)
{
    fields.Inherit<UIDragControl>();
    fields.Add("m_HorizontalAxis", &UITouchLook::m_HorizontalAxis);
    fields.Add("m_VerticalAxis", &UITouchLook::m_VerticalAxis);
    fields.Add("m_DegreesPerUnit", &UITouchLook::m_DegreesPerUnit);
}

// Only the name is a setting: OnCreate looks up m_Button, and SetHeld keeps track of m_Held.
void UIInputButton::Describe(FieldList<UIInputButton>& fields) { fields.Add("m_ButtonName", &UIInputButton::m_ButtonName); }

// A handle to another scene object rather than a plain value. While it resolves to null, Apply
// does nothing.
void UITouchControls::Describe(FieldList<UITouchControls>& fields) { fields.Add("m_Controls", &UITouchControls::m_Controls); }

// Nothing to set: the presence of the component is what has its object laid out inside the safe
// area.
void UISafeArea::Describe(FieldList<UISafeArea>& /*fields*/) {}

// Row heights are not settings here; each row takes its height from the m_SizeDelta of its child's
// UIRect.
void UIVerticalLayout::Describe(FieldList<UIVerticalLayout>& fields)
{
    fields.Add("m_Spacing", &UIVerticalLayout::m_Spacing);
    fields.Add("m_Padding", &UIVerticalLayout::m_Padding);
}

// The first template argument is the component and any further ones are its bases. The bases are
// spelled out in full, so a new drag control has to name both UIDragControl and UIGraphic, as the
// stick does.
void RegisterUITypes()
{
    // The pairs are written by hand, so an enumerator added to one of these enums needs its own
    // pair here before data can name it.
    TypeRegistry::RegisterEnum<UITextAlignment>(
        "UITextAlignment",
        {{"UpperLeft", UITextAlignment::UpperLeft}, {"UpperCenter", UITextAlignment::UpperCenter},
         {"UpperRight", UITextAlignment::UpperRight}, {"MiddleLeft", UITextAlignment::MiddleLeft},
         {"MiddleCenter", UITextAlignment::MiddleCenter}, {"MiddleRight", UITextAlignment::MiddleRight},
         {"LowerLeft", UITextAlignment::LowerLeft}, {"LowerCenter", UITextAlignment::LowerCenter},
         {"LowerRight", UITextAlignment::LowerRight}});
    TypeRegistry::RegisterEnum<UIFillMethod>("UIFillMethod", {{"None", UIFillMethod::None},
                                                              {"Horizontal", UIFillMethod::Horizontal},
                                                              {"Vertical", UIFillMethod::Vertical},
                                                              {"Radial360", UIFillMethod::Radial360}});
    TypeRegistry::RegisterComponent<UIRect>("UIRect");
    TypeRegistry::RegisterComponent<UIPanel, UIGraphic>("UIPanel");
    TypeRegistry::RegisterComponent<UIText, UIGraphic>("UIText");
    TypeRegistry::RegisterComponent<UIImage, UIGraphic>("UIImage");
    TypeRegistry::RegisterEnum<UIShapeKind>(
        "UIShapeKind", {{"Star", UIShapeKind::Star}, {"Heart", UIShapeKind::Heart}, {"Share", UIShapeKind::Share}});
    TypeRegistry::RegisterComponent<UIShape, UIGraphic>("UIShape");
    TypeRegistry::RegisterComponent<UIButton, UIGraphic>("UIButton");
    TypeRegistry::RegisterComponent<UIWorldText>("UIWorldText");
    TypeRegistry::RegisterComponent<UIVerticalLayout>("UIVerticalLayout");
    TypeRegistry::RegisterComponent<UISafeArea>("UISafeArea");
    // UIDragControl is abstract, so it appears only as a base of the two concrete controls.
    TypeRegistry::RegisterComponent<UITouchStick, UIDragControl, UIGraphic>("UITouchStick");
    TypeRegistry::RegisterComponent<UITouchLook, UIDragControl, UIGraphic>("UITouchLook");
    TypeRegistry::RegisterComponent<UIInputButton>("UIInputButton");
    TypeRegistry::RegisterComponent<UITouchControls>("UITouchControls");
}

} // namespace engine
