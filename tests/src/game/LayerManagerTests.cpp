/*
 * Checks the solid-layer mask bit by bit over 32 layers, then as one signed number.
 */
#include "src/game/LayerManager.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using chase::LayerManager;

TEST(LayerManagerTest, SolidObjectLayersAreAllButIgnoreRaycastWaterAndUi)
{
    const std::set<int> excluded = {2, 4, 5};
    // Unsigned, so that the shift brings in zeros and not copies of the sign bit.
    const auto mask = static_cast<unsigned>(LayerManager::SolidObjectLayers());
    for (int layer = 0; layer < 32; ++layer) {
        EXPECT_EQ((mask >> layer) & 1u, excluded.contains(layer) ? 0u : 1u) << "layer " << layer;
    }
    // Bits 2, 4 and 5 add up to 4 + 16 + 32 = 52, and ~52 is -53.
    EXPECT_EQ(LayerManager::SolidObjectLayers(), -53);
}

} // namespace
