#pragma once

#include <cstdint>

namespace chase {

// Physics layer numbers (0 to 31) and the masks built from them; bit n of a mask is layer n.
class LayerManager {
public:
    LayerManager() = delete;

    static constexpr std::int32_t DefaultLayer = 0;
    static constexpr std::int32_t TransparentFXLayer = 1;
    static constexpr std::int32_t IgnoreRaycastLayer = 2;
    static constexpr std::int32_t WaterLayer = 4;
    static constexpr std::int32_t UILayer = 5;
    static constexpr std::int32_t CharacterLayer = 20;
    static constexpr std::int32_t PhysicsLayer = 21;

    // Every layer except ignore-raycast, water and UI: the mask value -53. Characters and
    // physics objects are included.
    static constexpr std::int32_t SolidObjectLayers()
    {
        return static_cast<std::int32_t>(~((1u << IgnoreRaycastLayer) | (1u << WaterLayer) | (1u << UILayer)));
    }
};

} // namespace chase
