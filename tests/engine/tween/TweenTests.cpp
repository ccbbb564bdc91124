/*
 * Checks tweens that move a vector through a bound getter and setter while the runtime steps
 * frames. A test starts a tween on a local value, runs a known number of 1/60 s frames and
 * compares the value with the point the ease should have reached. The ease curves are checked
 * first on their own, with no runtime. Later tests cover overlapping tweens, killing, starts that
 * create no tween, and heap use.
 */
#include "engine/tween/Tween.h"

#include "support/AllocationCounter.h"
#include "support/RuntimeFixture.h"

#include "engine/core/World.h"
#include "engine/tween/TweenRunner.h"

#include <gtest/gtest.h>

namespace {

using engine::Tween;
using engine::Vector3;

// A value behind a getter and a setter, as the camera's anchor offset is.
struct Value {
    Vector3 Current;
    // Counts writes, so a test can tell a tween that keeps setting the same value from one that
    // has stopped.
    int Sets = 0;
    Vector3 Get() const { return Current; }
    void Set(Vector3 value)
    {
        Current = value;
        ++Sets;
    }
    // Both callbacks are bound to this object's address, so it has to stay in place while frames
    // run a tween on it.
    Tween::Getter Getter() { return Tween::Getter::Bind<&Value::Get>(this); }
    Tween::Setter Setter() { return Tween::Setter::Bind<&Value::Set>(this); }
};

class TweenTest : public chase::testing::RuntimeTest {};

TEST(TweenEase, CurvesStartAtZeroEndAtOneAndKeepTheirShape)
{
    struct Case {
        engine::Ease Ease;
        float Half;
    };
    for (const Case& c : {Case{engine::Ease::Linear, 0.5f}, Case{engine::Ease::OutQuad, 0.75f},
                          Case{engine::Ease::InOutQuad, 0.5f}}) {
        EXPECT_FLOAT_EQ(engine::Evaluate(c.Ease, 0.0f), 0.0f);
        EXPECT_FLOAT_EQ(engine::Evaluate(c.Ease, 1.0f), 1.0f);
        EXPECT_FLOAT_EQ(engine::Evaluate(c.Ease, 0.5f), c.Half);
        EXPECT_FLOAT_EQ(engine::Evaluate(c.Ease, 2.0f), 1.0f) << "progress is clamped";
    }
    // The first half of the curve is 2t², so 2 * 0.25² = 0.125; the value at one half alone would
    // not tell it from a straight line.
    EXPECT_FLOAT_EQ(engine::Evaluate(engine::Ease::InOutQuad, 0.25f), 0.125f);
}

TEST_F(TweenTest, MovesFromTheValueAtTheStartAndEndsExactlyOnTheTarget)
{
    Value value{{1, 0, 0}};
    const engine::TweenId id = Tween::To(value.Getter(), value.Setter(), {1, 2, 0}, 0.3f, engine::Ease::Linear);
    ASSERT_TRUE(Tween::IsPlaying(id));
    EXPECT_NE(engine::World::Current().FindComponent<engine::TweenRunner>(), nullptr) << "made on first use";

    m_Runtime.RunFrames(9); // 0.15 s of 0.3
    EXPECT_NEAR(value.Current.y, 1.0f, 1e-4f);
    EXPECT_FLOAT_EQ(value.Current.x, 1.0f);
    m_Runtime.RunFrames(9);
    EXPECT_EQ(value.Current, Vector3(1, 2, 0));
    EXPECT_FALSE(Tween::IsPlaying(id));
    const int sets = value.Sets;
    m_Runtime.RunFrames(3);
    EXPECT_EQ(value.Sets, sets) << "a finished tween sets nothing more";
}

TEST_F(TweenTest, DefaultEaseArrivesGently)
{
    Value value;
    Tween::To(value.Getter(), value.Setter(), {0, 0, 1}, 0.3f);
    m_Runtime.RunFrames(9); // half the duration: an out-quad is three quarters of the way
    EXPECT_NEAR(value.Current.z, 0.75f, 1e-3f);
}

TEST_F(TweenTest, TheNewerOfTwoTweensOnOneValueEndsLast)
{
    Value value;
    Tween::To(value.Getter(), value.Setter(), {0, 1, 0}, 0.3f, engine::Ease::Linear);
    m_Runtime.RunFrames(6); // 0.1 s in: the value is at 1/3
    // Starts from the current 1/3, not from the first tween's start. After 12 more frames it is
    // two thirds done, at about 0.11, while the first has ended on 1; a result under 1/3 therefore
    // shows which one wrote last.
    const engine::TweenId back = Tween::To(value.Getter(), value.Setter(), {0, 0, 0}, 0.3f, engine::Ease::Linear);
    m_Runtime.RunFrames(12); // the first has ended; the second still runs and sets last
    EXPECT_TRUE(Tween::IsPlaying(back));
    EXPECT_LT(value.Current.y, 1.0f / 3.0f);
    m_Runtime.RunFrames(6);
    EXPECT_EQ(value.Current, Vector3::Zero());
    EXPECT_EQ(Tween::PlayingCount(), 0);
}

TEST_F(TweenTest, KilledTweensStopWhereTheyAre)
{
    Value a;
    Value b;
    const engine::TweenId one = Tween::To(a.Getter(), a.Setter(), {3, 0, 0}, 1.0f);
    Tween::To(b.Getter(), b.Setter(), {3, 0, 0}, 1.0f);
    Tween::To(b.Getter(), b.Setter(), {0, 3, 0}, 1.0f);
    m_Runtime.RunFrames(3);
    Tween::Kill(one);
    // Matches tweens by the object their callbacks are bound to, so one call ends both of b's.
    Tween::KillAll(&b);
    const Vector3 whereA = a.Current;
    const Vector3 whereB = b.Current;
    m_Runtime.RunFrames(60);
    EXPECT_EQ(a.Current, whereA);
    EXPECT_EQ(b.Current, whereB);
    EXPECT_EQ(Tween::PlayingCount(), 0);
    Tween::Kill(one); // a stale id is ignored
    Tween::Kill({});
}

TEST_F(TweenTest, NoDurationSetsTheTargetAtOnceAndUnboundCallbacksStartNothing)
{
    Value value;
    // With no time to run there is nothing to track: the setter has run before To returns, and the
    // id is invalid.
    EXPECT_FALSE(Tween::To(value.Getter(), value.Setter(), {0, 5, 0}, 0.0f).IsValid());
    EXPECT_EQ(value.Current, Vector3(0, 5, 0));
    EXPECT_FALSE(Tween::To(Tween::Getter(), value.Setter(), {0, 1, 0}, 1.0f).IsValid());
    EXPECT_EQ(value.Current, Vector3(0, 5, 0));
    EXPECT_EQ(Tween::PlayingCount(), 0);
}

TEST_F(TweenTest, StartingTickingAndFinishingAllocateNothingOnceWarm)
{
    Value values[4];
    const auto round = [&] {
        for (Value& value : values) {
            Tween::To(value.Getter(), value.Setter(), {1, 1, 1}, 0.1f);
        }
        // 0.1 s is 6 frames; the 2 spare ones make sure the tweens have ended before the next
        // round.
        m_Runtime.RunFrames(8);
    };
    round(); // makes the runner and sizes the table
    const std::uint64_t before = chase::testing::AllocationCount();
    round();
    EXPECT_EQ(chase::testing::AllocationCount(), before);
    EXPECT_EQ(Tween::PlayingCount(), 0);
}

} // namespace
