/*
 * Prepares registered test types, the fixture root and an empty hook journal before each test, and
 * clears world and cache after it.
 */
#pragma once

#include "TestTypes.h"

#include "engine/assets/Assets.h"
#include "engine/core/World.h"
#include "support/RuntimeFixture.h"

#include <filesystem>

namespace chase::testing {

// A fresh engine reading the fixture assets under tests/fixtures/assets.
class AssetsTest : public RuntimeTest {
protected:
    static std::filesystem::path FixtureRoot() { return CHASE_SOURCE_DIR "/tests/fixtures/assets"; }

    void SetUp() override
    {
        RegisterTestTypes();
        engine::Assets::SetRoot(FixtureRoot());
        HookJournal().clear();
    }

    void TearDown() override
    {
        // Objects go first, so they are destroyed while the cache still holds its assets.
        m_Runtime.GetWorld().DestroyAll();
        engine::Assets::ClearCache();
    }
};

} // namespace chase::testing
