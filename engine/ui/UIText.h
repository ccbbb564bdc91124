#pragma once

#include "engine/ui/UIDrawContext.h"
#include "engine/ui/UIGraphic.h"

#include <string>
#include <string_view>

namespace engine {

template <typename T>
class FieldList;

// A text in the canvas: lines separated by '\n', placed in its area by the alignment. It does not
// catch pointer presses unless asked to.
class UIText : public UIGraphic {
public:
    // The settings data may give (see UITypes.cpp).
    static void Describe(FieldList<UIText>& fields);

    UIText() : UIGraphic(Color::White(), false) {}
    std::string_view TypeName() const override { return "UIText"; }

    const std::string& Text() const { return m_Text; }
    void SetText(std::string_view text) { m_Text.assign(text); }
    // Height of a line in canvas units; positive.
    float FontSize() const { return m_FontSize; }
    void SetFontSize(float size);
    UITextAlignment Alignment() const { return m_Alignment; }
    void SetAlignment(UITextAlignment alignment) { m_Alignment = alignment; }

    void Draw(UIDrawContext& context, const Rect& area) const override;

private:
    std::string m_Text;
    float m_FontSize = 36.0f;
    UITextAlignment m_Alignment = UITextAlignment::MiddleCenter;
};

} // namespace engine
