#pragma once

#include "engine/core/Component.h"

#include <string_view>

namespace engine {

// Ticks the tweens once per frame; Tween makes one when it needs it.
class TweenRunner final : public Component {
public:
    std::string_view TypeName() const override { return "TweenRunner"; }

protected:
    void OnUpdate() override;
};

} // namespace engine
