#pragma once

#include "engine/ui/UIGraphic.h"

#include <string_view>

namespace engine {

template <typename T>
class FieldList;

// How much of an image is drawn when its fill amount is below 1.
enum class UIFillMethod {
    // The whole area, whatever the fill amount.
    None,
    // From the left edge (reversed: from the right).
    Horizontal,
    // From the bottom edge (reversed: from the top).
    Vertical,
    // A hand sweeping from 12 o'clock, clockwise (reversed: counter-clockwise).
    Radial360,
};

// A filled rectangle of one colour, drawn in part by its fill amount: progress bars, timers,
// markers.
class UIImage : public UIGraphic {
public:
    // The settings data may give (see UITypes.cpp).
    static void Describe(FieldList<UIImage>& fields);

    UIImage() : UIGraphic(Color::White(), true) {}
    std::string_view TypeName() const override { return "UIImage"; }

    // 0 (nothing drawn) to 1 (all of it); values outside are clamped.
    float FillAmount() const { return m_FillAmount; }
    void SetFillAmount(float amount);
    UIFillMethod FillMethod() const { return m_FillMethod; }
    void SetFillMethod(UIFillMethod method) { m_FillMethod = method; }
    bool FillReversed() const { return m_FillReversed; }
    void SetFillReversed(bool reversed) { m_FillReversed = reversed; }

    // The part of area a linear fill covers (the whole area for None; for Radial360 the area
    // the sweep is clipped to).
    static Rect FilledArea(const Rect& area, UIFillMethod method, float amount, bool reversed);

    void Draw(UIDrawContext& context, const Rect& area) const override;

private:
    float m_FillAmount = 1.0f;
    UIFillMethod m_FillMethod = UIFillMethod::Horizontal;
    bool m_FillReversed = false;
};

} // namespace engine
