/*
 * Checks how a singleton component is found in the scene, made on demand, lost and brought back.
 * The state behind it is held per type and not per object, so it outlives a test's scene; the
 * fixture therefore runs the startup hooks first. The tests drive it through placing, destroying,
 * unloading and quitting, and use the world's object count to show whether Instance made
 * something.
 */
#include "src/core/Singleton.h"

#include "engine/core/SceneObject.h"
#include "engine/core/StartupHooks.h"
#include "support/RuntimeFixture.h"

#include <gtest/gtest.h>

namespace {

using engine::SceneObject;

// Makes OnApplicationQuit public so that a test can send the quit by hand and keep the runtime
// going.
class TestManager : public chase::Singleton<TestManager> {
public:
    using Singleton::OnApplicationQuit;
};

// Asks for its own instance from its creation step, as a manager that wires itself up may.
class SelfAskingManager : public chase::Singleton<SelfAskingManager> {
public:
    // Stays null if the creation step never ran, so comparing it with the manager also proves that
    // OnCreate was called.
    SelfAskingManager* SeenInCreation = nullptr;

protected:
    void OnCreate() override
    {
        Singleton::OnCreate();
        SeenInCreation = Instance();
    }
};

class SingletonTest : public chase::testing::RuntimeTest {
protected:
    // Clears a quitting state left by an earlier test in the same process; while it is set,
    // Instance yields null.
    void SetUp() override { engine::StartupHooks::RunAll(); }
};

TEST_F(SingletonTest, WithoutOneInTheSceneInstanceMakesOneThatSurvivesSceneLoads)
{
    TestManager* manager = TestManager::Instance();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->GetSceneObject().Name(), "[S] TestManager");
    EXPECT_TRUE(manager->GetSceneObject().SurvivesSceneLoads());
    EXPECT_EQ(TestManager::Instance(), manager);
    // The second call to Instance made no second object.
    EXPECT_EQ(engine::World::Current().ObjectCount(), 1u);
}

TEST_F(SingletonTest, OnePlacedInTheSceneIsFoundAndADuplicateStays)
{
    SceneObject* placed = SceneObject::Create("Managers");
    TestManager* first = placed->AddComponent<TestManager>();
    SceneObject* duplicate = SceneObject::Create("More managers");
    duplicate->AddComponent<TestManager>();

    EXPECT_EQ(TestManager::Instance(), first);
    EXPECT_FALSE(placed->SurvivesSceneLoads()) << "only an instance made by Instance is marked";
    // Gives a destruction put off to the end of the frame the chance to show before the duplicate
    // is checked.
    m_Runtime.RunFrame();
    EXPECT_EQ(duplicate->GetComponent<TestManager>()->IsDestroying(), false);
    EXPECT_EQ(TestManager::Instance(), first);
}

TEST_F(SingletonTest, DestroyingADuplicateLeavesTheInstanceInPlace)
{
    TestManager* first = SceneObject::Create("Managers")->AddComponent<TestManager>();
    SceneObject* duplicate = SceneObject::Create("More managers");
    duplicate->AddComponent<TestManager>();
    ASSERT_EQ(TestManager::Instance(), first);

    SceneObject::Destroy(duplicate);
    m_Runtime.RunFrame();

    // The flag belongs to the type, so the end of a mere duplicate must not set it.
    EXPECT_FALSE(TestManager::ApplicationIsQuitting());
    EXPECT_EQ(TestManager::Instance(), first);
}

TEST_F(SingletonTest, AfterTheInstanceIsDestroyedInstanceYieldsNoneUntilANewOneIsCreated)
{
    SceneObject* scene = SceneObject::Create("Managers");
    scene->AddComponent<TestManager>();
    ASSERT_NE(TestManager::Instance(), nullptr);
    // A placed manager is not marked to survive scene loads, so the unload destroys it.
    engine::World::Current().UnloadScene();

    EXPECT_TRUE(TestManager::ApplicationIsQuitting());
    EXPECT_EQ(TestManager::Instance(), nullptr);
    EXPECT_EQ(engine::World::Current().ObjectCount(), 0u) << "none is made while quitting";

    // Creating a component by hand is enough to end the quitting state; no startup hook runs here.
    TestManager* next = SceneObject::Create("Next scene")->AddComponent<TestManager>();
    EXPECT_EQ(TestManager::Instance(), next);
}

TEST_F(SingletonTest, QuittingYieldsNoneUntilTheStartupReset)
{
    // The manager still exists after this call, yet Instance stops handing it out.
    TestManager::Instance()->OnApplicationQuit();
    EXPECT_EQ(TestManager::Instance(), nullptr);

    engine::StartupHooks::RunAll();
    EXPECT_NE(TestManager::Instance(), nullptr);
}

TEST_F(SingletonTest, AskingForTheInstanceWhileItIsBeingMadeFindsIt)
{
    SelfAskingManager* manager = SelfAskingManager::Instance();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->SeenInCreation, manager);
    // The nested request inside OnCreate neither made a second object nor recursed.
    EXPECT_EQ(engine::World::Current().ObjectCount(), 1u);
}

} // namespace
