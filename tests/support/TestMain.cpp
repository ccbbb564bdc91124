#include <gtest/gtest.h>

#include "engine/core/Log.h"

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    // Tests read the log through captures; printing every expected error would bury real ones.
    if (!std::getenv("CHASE_TEST_LOG")) {
        engine::Log::SetPrintEnabled(false);
    }
    return RUN_ALL_TESTS();
}
