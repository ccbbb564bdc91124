// The boot sequence on a small fixture (tests/fixtures/boot): a launch scene with the launcher,
// its bar and status line, and an advert layer whose one template is a probe that counts its
// copies; a game scene with a game manager and a second advert initializer, as the game scene
// may hold one that listens for "GameLoadedEvent".
#include "app/chase/ChaseTypes.h"
#include "src/characters/SkinManager.h"
#include "src/game/GameManager.h"
#include "src/game/Launcher.h"
#include "src/monetization/MonetizationInitializer.h"

#include "engine/assets/Assets.h"
#include "engine/assets/SceneLoadOperation.h"
#include "engine/assets/SceneManager.h"
#include "engine/assets/TypeRegistry.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIText.h"
#include "engine/services/Services.h"
#include "support/RuntimeFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr const char* Fixture = CHASE_SOURCE_DIR "/tests/fixtures/boot";

// The advert layer's stand-in: counts the copies made, and survives scene loads as the layer's
// objects do.
class AdvertProbe : public engine::Component {
public:
    static inline int Created = 0;

protected:
    void OnCreate() override
    {
        ++Created;
        GetSceneObject().SetSurvivesSceneLoads(true);
    }
};

// What one frame of the boot left behind.
struct BootFrame {
    std::int64_t Frame = 0;
    double Time = 0.0;
    std::string Status;
    float Bar = 0.0f;
    float LoadProgress = -1.0f; // -1 before the load started
    int Scene = 0;
    int Adverts = 0;
};

class LauncherTest : public chase::testing::RuntimeTest {
protected:
    LauncherTest()
    {
        chase::RegisterChaseTypes();
        // As the game does once its advert services are set up.
        engine::Services::SetAdvertsEnabled(true);
        engine::TypeRegistry::RegisterComponent<AdvertProbe>("AdvertProbe");
        AdvertProbe::Created = 0;
        engine::Assets::SetRoot(Fixture);
    }
    ~LauncherTest() override
    {
        m_Runtime.GetWorld().DestroyAll();
        engine::Assets::SetRoot(CHASE_SOURCE_DIR "/assets");
    }

    // Boots from the launch scene and records every frame until the game scene is there (and
    // `after` frames more).
    std::vector<BootFrame> Boot(int after = 0)
    {
        EXPECT_TRUE(engine::SceneManager::LoadScene(0));
        chase::Launcher* launcher = engine::World::Current().FindComponent<chase::Launcher>();
        EXPECT_NE(launcher, nullptr);
        auto* bar = engine::World::Current().FindComponent<engine::UIImage>();
        auto* status = engine::World::Current().FindComponent<engine::UIText>();
        std::vector<BootFrame> frames;
        int remaining = after;
        for (int i = 0; i < 600 && remaining >= 0; ++i) {
            m_Runtime.RunFrame();
            BootFrame frame{engine::Time::FrameCount(), engine::Time::GameTime(), "", 0.0f, -1.0f,
                            engine::SceneManager::ActiveSceneBuildIndex(), AdvertProbe::Created};
            if (frame.Scene == 0) {
                frame.Status = status->Text();
                frame.Bar = bar->FillAmount();
                if (launcher->SceneLoadOperation() != nullptr) {
                    frame.LoadProgress = launcher->SceneLoadOperation()->Progress();
                }
            } else {
                --remaining;
            }
            frames.push_back(frame);
        }
        return frames;
    }

    engine::SceneManager m_Scenes{m_Runtime};
};

// The first frame index at which `holds` is true; -1 when never.
template <typename Predicate>
int First(const std::vector<BootFrame>& frames, Predicate holds)
{
    for (std::size_t i = 0; i < frames.size(); ++i) {
        if (holds(frames[i])) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

TEST_F(LauncherTest, BootShowsItsStepsAndSwitchesOnlyAfterTheAdvertLayerAndFiveFrames)
{
    const std::vector<BootFrame> frames = Boot(20);
    const int map = First(frames, [](const BootFrame& f) { return f.Status == "Loading map..."; });
    const int adverts = First(frames, [](const BootFrame& f) { return f.Status == "Loading..."; });
    const int switched = First(frames, [](const BootFrame& f) { return f.Scene == 1; });
    ASSERT_GT(map, 0);
    ASSERT_GT(adverts, map);
    ASSERT_GT(switched, adverts);
    EXPECT_EQ(frames[0].Status, "Loading characters...");
    EXPECT_EQ(frames[0].Bar, 0.0f);

    // Skins: the bar fills after half a second, then 5 frames pass before the map step.
    const int skinsDone = First(frames, [](const BootFrame& f) { return f.Bar == 1.0f; });
    EXPECT_GE(frames[skinsDone].Time, 0.5);
    EXPECT_LT(frames[skinsDone - 1].Time, 0.5 + 1e-9) << "not later than needed";
    EXPECT_EQ(map - skinsDone, 5);

    // Map: the bar follows the load, and shows 1 in the frame that sees it report 0.9.
    bool sawPartWay = false;
    for (int i = map; i < adverts; ++i) {
        const float seen = frames[i - 1].LoadProgress; // the routine reads it before the frame ends
        if (seen >= 0.0f && seen < 0.9f) {
            EXPECT_NEAR(frames[i].Bar, seen / 0.9f, 1e-6f);
            sawPartWay = sawPartWay || (frames[i].Bar > 0.0f && frames[i].Bar < 1.0f);
        }
        if (seen >= 0.9f) {
            EXPECT_EQ(frames[i].Bar, 1.0f) << "frame " << frames[i].Frame;
            EXPECT_EQ(adverts - i, 5) << "the map step ends there; 5 frames follow";
            break;
        }
    }
    EXPECT_TRUE(sawPartWay);
    EXPECT_FLOAT_EQ(frames[adverts - 1].LoadProgress, 0.9f) << "held back, ready";

    // Adverts: the layer's objects come 10 frames into its routine; the bar fills 0.5 s later;
    // 5 frames later the loaded scene replaces the launch scene.
    EXPECT_EQ(frames[adverts].Bar, 0.0f);
    const int created = First(frames, [](const BootFrame& f) { return f.Adverts > 0; });
    EXPECT_EQ(created - adverts, chase::MonetizationInitializer::InitializeSkipFrameCount);
    const int advertsDone = First(frames, [&](const BootFrame& f) { return f.Frame > frames[created].Frame && f.Bar == 1.0f; });
    ASSERT_GT(advertsDone, created);
    EXPECT_GE(frames[advertsDone].Time - frames[created].Time, 0.5);
    for (int i = 0; i < switched; ++i) {
        EXPECT_EQ(frames[i].Scene, 0) << "no switch before the advert step and its five frames";
    }
    EXPECT_EQ(switched - advertsDone, 5) << "activated at the end of the fifth frame after";

    // The game scene: skins preloaded once by the launcher, the advert layer started once although
    // its initializer there heard "GameLoadedEvent".
    chase::SkinManager* skins = chase::SkinManager::Instance();
    ASSERT_NE(skins, nullptr);
    EXPECT_TRUE(skins->TemplatesPreloaded());
    int pooled = 0;
    for (const chase::PreloadedTemplate& entry : skins->PreloadedTemplates()) {
        pooled += entry.Count();
    }
    EXPECT_EQ(pooled, 3) << "the mode's player count, once";
    EXPECT_NE(chase::GameManager::Instance(), nullptr);
    EXPECT_EQ(frames.back().Adverts, 1);
}

TEST_F(LauncherTest, GameSceneOpenedDirectlyPreloadsTheSkinsAndStartsTheAdvertLayer)
{
    ASSERT_TRUE(engine::SceneManager::LoadScene(1));
    chase::SkinManager* skins = chase::SkinManager::Instance();
    ASSERT_NE(skins, nullptr);
    EXPECT_TRUE(skins->TemplatesPreloaded()) << "by the game manager";
    EXPECT_TRUE(chase::MonetizationInitializer::Initialized()) << "from GameLoadedEvent";
    m_Runtime.RunFrames(chase::MonetizationInitializer::InitializeSkipFrameCount - 1);
    EXPECT_EQ(AdvertProbe::Created, 0);
    m_Runtime.RunFrames(1);
    EXPECT_EQ(AdvertProbe::Created, 1);

    // A second start in the same process ends at once.
    auto* initializer = engine::World::Current().FindComponent<chase::MonetizationInitializer>();
    const engine::Routine again = initializer->StartRoutine(initializer->InitializeRoutine());
    EXPECT_TRUE(again.IsDone());
    m_Runtime.RunFrames(20);
    EXPECT_EQ(AdvertProbe::Created, 1);
}

} // namespace
