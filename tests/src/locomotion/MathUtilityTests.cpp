// The angle helpers of the movement types: one wrap each way, and a clamp that keeps an angle on
// the side of the limit it is nearer to.
#include "src/locomotion/MathUtility.h"

#include <gtest/gtest.h>

namespace {

using chase::MathUtility;

TEST(MathUtilityTest, ClampInnerAngleCorrectsOnceEachWay)
{
    struct Case {
        float Angle;
        float Expected;
    };
    const Case cases[] = {{190.0f, -170.0f}, {-190.0f, 170.0f}, {180.0f, 180.0f},
                          {-180.0f, -180.0f}, {540.0f, 180.0f},  {-540.0f, -180.0f}};
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(MathUtility::ClampInnerAngle(c.Angle), c.Expected) << c.Angle;
    }
}

TEST(MathUtilityTest, ClampAngleStopsAtTheNearerLimit)
{
    struct Case {
        float Angle, Delta, Min, Max;
        float Expected;
    };
    const Case cases[] = {
        {10.0f, 5.0f, 30.0f, 30.0f, 30.0f},    // no range: the limit
        {0.0f, 10.0f, -45.0f, 45.0f, 10.0f},   // inside
        {40.0f, 10.0f, -45.0f, 45.0f, 45.0f},  // past the upper limit
        {-40.0f, -10.0f, -45.0f, 45.0f, -45.0f}, // past the lower limit
        {-40.0f, 10.0f, -45.0f, 45.0f, -30.0f},  // near the lower limit, moving away from it
        {170.0f, 20.0f, 90.0f, -170.0f, 190.0f}, // a range across 180: 190 is -170, within it
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(MathUtility::ClampAngle(c.Angle, c.Delta, c.Min, c.Max), c.Expected)
            << c.Angle << " + " << c.Delta << " in [" << c.Min << ", " << c.Max << "]";
    }
}

} // namespace
