#include <gtest/gtest.h>

#include "engine/core/Log.h"

#include <cstdlib>

int main(int argc, char** argv)
{
    // Tests run silent (OpenAL's null driver, SDL's dummy audio) and find the game's data, whether
    // ctest or a developer starts them; values already set win.
    setenv("ALSOFT_DRIVERS", "null", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("CHASE_ASSETS_DIR", CHASE_SOURCE_DIR "/assets", 0);

    testing::InitGoogleTest(&argc, argv);
    // Tests read the log through captures; printing every expected error would bury real ones.
    if (!std::getenv("CHASE_TEST_LOG")) {
        engine::Log::SetPrintEnabled(false);
    }
    return RUN_ALL_TESTS();
}
