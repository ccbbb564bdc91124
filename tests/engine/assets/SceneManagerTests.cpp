/*
 * Exercises scene switching, both at once and in the background, against a fixture list of three
 * scenes of which the last cannot be built. Results are read from outside the manager: the root
 * names in the current World, the active build index, and a list that the SceneUnloaded listener
 * fills with the roots present at each notification. Background loads are stepped by running
 * frames by hand, so progress can be checked between them.
 */
#include "AssetsFixture.h"

#include "engine/assets/SceneLoadOperation.h"
#include "engine/assets/SceneManager.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using chase::testing::HookJournal;
using chase::testing::Probe;
using engine::LogCapture;
using engine::LogLevel;
using engine::SceneManager;
using engine::SceneObject;
using engine::WeakHandle;
using engine::World;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Fixture build list: 0 "Scenes/Boot", 1 "Scenes/Arena", 2 "Scenes/Broken".
class SceneManagerTest : public chase::testing::AssetsTest {
protected:
    void SetUp() override
    {
        AssetsTest::SetUp();
        // The base set-up goes first. Listening starts before any test loads a scene, so a load
        // into a still empty world is recorded too, as an empty string.
        World::Current().SceneUnloaded.AddListener(engine::Callback<void()>::Bind<&SceneManagerTest::OnUnloaded>(this));
    }

    void OnUnloaded()
    {
        // What the notification sees: the old scene gone, the new one not there yet.
        m_Unloaded.push_back(RootNames());
    }

    static std::string RootNames()
    {
        std::string names;
        // Joins the names with single spaces in root order, for example "Arena Hero"; a world
        // without roots gives "".
        for (const engine::Transform* root : World::Current().Roots()) {
            names += (names.empty() ? "" : " ") + root->GetSceneObject().Name();
        }
        return names;
    }

    engine::SceneManager m_Scenes{m_Runtime};
    std::vector<std::string> m_Unloaded;
};

TEST_F(SceneManagerTest, LoadingAtOnceReplacesTheSceneBeforeReturning)
{
    // -1 means that no scene has been loaded yet.
    EXPECT_EQ(SceneManager::ActiveSceneBuildIndex(), -1);
    ASSERT_TRUE(SceneManager::LoadScene(0));
    EXPECT_EQ(RootNames(), "Boot");
    EXPECT_THAT(HookJournal(), ElementsAre("Boot:Sensor:Create", "Boot:Sensor:Enable"));

    ASSERT_TRUE(SceneManager::LoadScene(1));
    EXPECT_EQ(RootNames(), "Arena Hero");
    // One entry per load: the first found an empty world, and the second was notified after Boot
    // had gone and before Arena's roots existed.
    EXPECT_THAT(m_Unloaded, ElementsAre("", ""));
    EXPECT_EQ(SceneManager::ActiveSceneBuildIndex(), 1);
    EXPECT_EQ(SceneManager::SceneCount(), 3);

    // A scene's objects refer to each other by path, across templates.
    const Probe* hero = World::Current().FindComponent<Probe>();
    ASSERT_NE(hero, nullptr);
    EXPECT_EQ(hero->m_Target.Get(), &World::Current().Roots()[0]->Find("Spawn")->GetSceneObject());
}

TEST_F(SceneManagerTest, BackgroundLoadHeldBackStopsAtNinetyPercentUntilAllowed)
{
    ASSERT_TRUE(SceneManager::LoadScene(0));
    SceneObject* survivor = SceneObject::Create("Survivor");
    survivor->SetSurvivesSceneLoads(true);
    // A weak handle reads as null once its object is destroyed, where a plain pointer would
    // dangle.
    const WeakHandle<SceneObject> boot = &World::Current().Roots()[0]->GetSceneObject();
    // Drops the entry left by loading Boot, so the checks below see the background switch alone.
    m_Unloaded.clear();

    const auto operation = SceneManager::LoadSceneAsync(1);
    ASSERT_NE(operation, nullptr);
    // Must be set before frames run: an operation left at its default switches scenes at the end
    // of its second frame.
    operation->SetAllowSceneActivation(false);
    EXPECT_EQ(operation->Progress(), 0.0f);

    std::vector<float> progress;
    for (int frame = 0; frame < 6; ++frame) {
        m_Runtime.RunFrame();
        progress.push_back(operation->Progress());
    }
    // Read at the end of frame 1, ready at the end of frame 2, then held.
    EXPECT_THAT(progress, ElementsAre(0.5f, 0.9f, 0.9f, 0.9f, 0.9f, 0.9f));
    EXPECT_FALSE(operation->IsDone());
    EXPECT_EQ(RootNames(), "Boot Survivor");
    EXPECT_EQ(SceneManager::ActiveSceneBuildIndex(), 0);
    EXPECT_THAT(m_Unloaded, IsEmpty());

    operation->SetAllowSceneActivation(true);
    // One frame is enough here, because the scene was already read and waiting.
    m_Runtime.RunFrame();
    EXPECT_TRUE(operation->IsDone());
    EXPECT_FALSE(operation->Failed());
    EXPECT_EQ(operation->Progress(), 1.0f);
    EXPECT_EQ(boot.Get(), nullptr);
    // The notification saw Survivor alone: Boot was destroyed, Arena not yet built. The survivor
    // then keeps its place ahead of the new roots.
    EXPECT_THAT(m_Unloaded, ElementsAre("Survivor"));
    EXPECT_EQ(RootNames(), "Survivor Arena Hero");
    EXPECT_EQ(SceneManager::ActiveSceneBuildIndex(), 1);
}

TEST_F(SceneManagerTest, BackgroundLoadAllowedFromTheStartSwitchesAtTheEndOfItsSecondFrame)
{
    const auto operation = SceneManager::LoadSceneAsync(0);
    ASSERT_NE(operation, nullptr);
    m_Runtime.RunFrame();
    EXPECT_FALSE(operation->IsDone());
    EXPECT_EQ(RootNames(), "");
    m_Runtime.RunFrame();
    EXPECT_TRUE(operation->IsDone());
    EXPECT_EQ(RootNames(), "Boot");
}

TEST_F(SceneManagerTest, ABrokenSceneOrAnIndexOutsideTheListKeepsTheCurrentScene)
{
    ASSERT_TRUE(SceneManager::LoadScene(0));
    const LogCapture log;

    // An index outside the list gives no operation at all, whereas a scene that fails to build
    // gives one that finishes with Failed() set.
    EXPECT_EQ(SceneManager::LoadSceneAsync(7), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "SceneManager.LoadSceneAsync: build index 7 is not in Scenes/BuildList.json (3 scenes)"));
    EXPECT_FALSE(SceneManager::LoadScene(2));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Scenes/Broken.json: object 'Wreck': unknown component type 'Nope'"));

    const auto operation = SceneManager::LoadSceneAsync(2);
    m_Runtime.RunFrames(2);
    EXPECT_TRUE(operation->IsDone());
    EXPECT_TRUE(operation->Failed());
    EXPECT_EQ(RootNames(), "Boot");
    EXPECT_EQ(SceneManager::ActiveSceneBuildIndex(), 0);
    // The single entry comes from loading Boot. Neither failed attempt raised SceneUnloaded, so
    // the failure is found before the old scene is touched.
    EXPECT_THAT(m_Unloaded, ElementsAre(""));
}

} // namespace
