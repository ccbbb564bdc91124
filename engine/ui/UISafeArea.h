#pragma once

#include "engine/core/Component.h"

#include <string_view>

namespace engine {

template <typename T>
class FieldList;

// Beside a UIRect: the rect is laid out in the part of its parent's area that lies inside the
// screen's safe area (UISystem::SetSafeAreaInsets), not in the whole of it. Phones round their
// corners, cut a camera into an edge and keep a strip for gestures; controls and texts that hug
// the screen's edges carry one, while backdrops that should fill the screen do not.
class UISafeArea : public Component {
public:
    static void Describe(FieldList<UISafeArea>& fields);

    std::string_view TypeName() const override { return "UISafeArea"; }
};

} // namespace engine
