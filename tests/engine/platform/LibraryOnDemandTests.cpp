#include "engine/platform/LibraryOnDemand.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The C library's own `cos`, looked up in libm as the forwarders look up SDL's functions.
TEST(LibraryOnDemandTest, OpensAtTheFirstLookUpAndFindsTheLibrarysFunction)
{
    static engine::LibraryOnDemand maths("libm.so.6", "the maths library");
    EXPECT_FALSE(maths.IsOpen()) << "nothing is opened before it is needed";
    double (*const cosine)(double) = maths.Find(&::cos, "cos");
    EXPECT_TRUE(maths.IsOpen());
    EXPECT_DOUBLE_EQ(cosine(0.0), 1.0);
    EXPECT_EQ(maths.Find(&::cos, "cos"), cosine);
}

// Without the library, or without the function in it, the game cannot go on: it says which and
// stops with the status the system's loader gives a program whose library is missing.
TEST(LibraryOnDemandDeathTest, AMissingLibraryOrFunctionStopsTheGameWithAMessage)
{
    EXPECT_EXIT(
        {
            static engine::LibraryOnDemand missing("libchase-no-such-library.so.1", "Nothing");
            missing.Find(&::cos, "cos");
        },
        ::testing::ExitedWithCode(127), "chase: Nothing \\(libchase-no-such-library.so.1\\) cannot be loaded: ");
    EXPECT_EXIT(
        {
            static engine::LibraryOnDemand maths("libm.so.6", "the maths library");
            maths.Find(&::cos, "chase_no_such_function");
        },
        ::testing::ExitedWithCode(127), "chase: the maths library \\(libm.so.6\\) has no chase_no_such_function: ");
}

} // namespace
