#pragma once

#include "engine/ui/UIGraphic.h"

#include <string_view>

namespace engine {

template <typename T>
class FieldList;

// A plain coloured backdrop for a group of widgets: a menu, a HUD section, a window. It is shown
// exactly while its scene object is active in the hierarchy; deactivating the object hides it
// with everything under it. It catches pointer presses, so widgets under a window are not pressed
// through it.
class UIPanel : public UIGraphic {
public:
    // The settings data may give (see UITypes.cpp).
    static void Describe(FieldList<UIPanel>& fields);

    UIPanel() : UIGraphic(Color(0.0f, 0.0f, 0.0f, 0.55f), true) {}
    std::string_view TypeName() const override { return "UIPanel"; }

    void Draw(UIDrawContext& context, const Rect& area) const override;
};

} // namespace engine
