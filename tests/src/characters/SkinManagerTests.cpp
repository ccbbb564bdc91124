// The skin catalogue on the fixture's six player skins (P1..P6) and two enemy skins (E1, E2),
// five of which are preloaded.
#include "src/characters/CharacterSkin.h"
#include "src/characters/SkinManager.h"
#include "src/core/ObjectPool.h"
#include "app/chase/ChaseTypes.h"

#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "support/RuntimeFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

using chase::CharacterSkin;
using chase::ObjectPool;
using chase::SkinManager;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Follows skins from preloading to reuse. PreloadTemplates spreads the survivors over five
// templates and fills the object pool, GetPlayerSkin then uses up those counts from the front of
// the shuffled list, and returning the copies and resetting the counts makes ready for another
// game. Enemy skins bypass the pool. The tests compare the list's counts with the names handed
// out, and use the world's object count to tell a reused copy from a new one.
constexpr const char* PoolMissMessage =
    "For some reason the skin was not found in the ObjectPool, Instantiate() is used";

class SkinManagerTest : public chase::testing::RuntimeTest {
protected:
    SkinManagerTest()
    {
        chase::RegisterChaseTypes();
        // Has to come before the first Instance() call, which looks the catalogue up under this
        // root.
        engine::Assets::SetRoot(CHASE_SOURCE_DIR "/tests/fixtures/characters");
        // A fixed seed makes the shuffles repeat from run to run, so the tests that compare orders
        // give steady results.
        engine::Random::Seed(3);
    }
    ~SkinManagerTest() override
    {
        m_Runtime.GetWorld().DestroyAll();
        // The root is set through a static call and outlasts the fixture, so it is put back for
        // the tests that follow.
        engine::Assets::SetRoot(CHASE_SOURCE_DIR "/assets");
    }

    // Dereferences without a check, so it suits only tests whose root holds the catalogue.
    SkinManager& Skins() { return *SkinManager::Instance(); }

    // Takes n player skins in spawn order.
    std::vector<CharacterSkin*> TakePlayerSkins(int n)
    {
        std::vector<CharacterSkin*> skins;
        for (int i = 0; i < n; ++i) {
            skins.push_back(Skins().GetPlayerSkin());
        }
        return skins;
    }
    static std::vector<std::string> Names(const std::vector<CharacterSkin*>& skins)
    {
        std::vector<std::string> names;
        for (const CharacterSkin* skin : skins) {
            names.push_back(skin->GetSceneObject().Name());
        }
        return names;
    }
    // Lengths of the runs of equal names, in order.
    static std::vector<int> Runs(const std::vector<std::string>& names)
    {
        std::vector<int> runs;
        for (std::size_t i = 0; i < names.size(); ++i) {
            // Only neighbours are compared: P2, P2, P5 gives {2, 1}, while P2, P5, P2 gives {1, 1,
            // 1}. Testing i == 0 first keeps names[i - 1] from reading before the start, and the
            // new run starts at 0 because the increment below counts its first name.
            if (i == 0 || names[i] != names[i - 1]) {
                runs.push_back(0);
            }
            ++runs.back();
        }
        return runs;
    }
    // The working list's counts, in its (shuffled) order.
    std::vector<int> CountsInOrder()
    {
        std::vector<int> counts;
        for (const chase::PreloadedTemplate& entry : Skins().PreloadedTemplates()) {
            counts.push_back(entry.Count());
        }
        return counts;
    }
    // The same, largest first.
    std::vector<int> Counts()
    {
        std::vector<int> counts = CountsInOrder();
        // Sorting removes the effect of the shuffle, so a split can be compared with a fixed list.
        std::sort(counts.begin(), counts.end(), std::greater<>());
        return counts;
    }
};

TEST_F(SkinManagerTest, TheCatalogueIsOneCopyOfTheAssetThatSurvivesSceneLoads)
{
    SkinManager* manager = SkinManager::Instance();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(SkinManager::Instance(), manager);
    EXPECT_TRUE(manager->GetSceneObject().SurvivesSceneLoads());
    EXPECT_EQ(manager->PlayerSkins().size(), 6u);
    EXPECT_EQ(manager->EnemySkins().size(), 2u);
    EXPECT_EQ(manager->PreloadCount(), 5);
    // Fetching the catalogue doesn't preload by itself; that takes a PreloadTemplates call.
    EXPECT_FALSE(manager->TemplatesPreloaded());
}

TEST_F(SkinManagerTest, PreloadSplitsTheSurvivorsOverFiveDifferentSkins)
{
    struct Case {
        int Survivors;
        std::vector<int> Counts;
    };
    // Each skin gets the whole quotient and the remainder goes out one apiece: 12 over 5 is 2 each
    // with 2 left, so two skins get 3. With 3 survivors two skins stay on the list with a count of
    // 0.
    const Case cases[] = {
        {12, {3, 3, 2, 2, 2}},
        {3, {1, 1, 1, 0, 0}},
        {5, {1, 1, 1, 1, 1}},
        {7, {2, 2, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        // Each case starts from an emptied world, so the pool's child count below belongs to this
        // case alone: 3 in the second, not 12 + 3.
        m_Runtime.GetWorld().DestroyAll();
        engine::StartupHooks::RunAll();
        Skins().PreloadTemplates(c.Survivors);
        EXPECT_TRUE(Skins().TemplatesPreloaded());
        EXPECT_THAT(Counts(), ElementsAreArray(c.Counts)) << c.Survivors << " survivors";
        // Collects template pointers, so a skin listed twice would make the set smaller than five,
        // even if its count were 0.
        std::set<const engine::Template*> different;
        for (const chase::PreloadedTemplate& entry : Skins().PreloadedTemplates()) {
            different.insert(entry.Template());
        }
        EXPECT_EQ(different.size(), 5u);
        EXPECT_EQ(ObjectPool::Instance()->GetTransform().ChildCount(), c.Survivors) << "idle copies, one per survivor";
        EXPECT_TRUE(ObjectPool::Instance()->GetSceneObject().SurvivesSceneLoads());
    }
}

TEST_F(SkinManagerTest, SurvivorsInSpawnOrderShareASkinUntilItsCountIsUsedUp)
{
    Skins().PreloadTemplates(12);
    // Read before any skin is taken, since taking them runs these counts down to 0.
    const std::vector<int> shuffled = CountsInOrder();
    const std::size_t objects = m_Runtime.GetWorld().ObjectCount();
    const std::vector<CharacterSkin*> skins = TakePlayerSkins(12);
    const std::vector<std::string> names = Names(skins);
    // Run lengths can equal the counts because the five skins differ, so neighbouring entries
    // never merge into one run, and because 12 survivors leave no entry at 0.
    EXPECT_EQ(Runs(names), shuffled) << "front to back through the shuffled list: " << ::testing::PrintToString(names);
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), 5u);
    EXPECT_EQ(m_Runtime.GetWorld().ObjectCount(), objects) << "every skin came from the pool";
    for (const CharacterSkin* skin : skins) {
        EXPECT_TRUE(ObjectPool::IsPoolObject(skin->GetSceneObject()));
        EXPECT_TRUE(skin->GetSceneObject().ActiveSelf());
        EXPECT_EQ(skin->GetTransform().Position(), engine::Vector3(0, 0.05f, 0)) << "at the template's local pose";
    }
    EXPECT_THAT(Counts(), ElementsAre(0, 0, 0, 0, 0));
}

TEST_F(SkinManagerTest, ASecondGameReusesThePooledSkinsInAnotherOrder)
{
    Skins().PreloadTemplates(12);
    const std::vector<CharacterSkin*> first = TakePlayerSkins(12);
    std::vector<std::vector<std::string>> orders{Names(first)};
    // Holds the copies by address, so a later game can be checked for the very same objects
    // whatever order they come in.
    const std::set<CharacterSkin*> copies(first.begin(), first.end());
    const std::size_t objects = m_Runtime.GetWorld().ObjectCount();

    for (int game = 0; game < 3; ++game) {
        for (CharacterSkin* skin : copies) {
            ObjectPool::Return(skin->GetSceneObject()); // as each despawning survivor does
        }
        // The twelve takes left every count at 0. The copies are already back in the pool at this
        // point, so each restored count has an idle copy behind it.
        Skins().ResetPreloadedTemplates(); // as the end of a game does
        EXPECT_THAT(Counts(), ElementsAre(3, 3, 2, 2, 2)) << "full counts again";
        const std::vector<int> shuffled = CountsInOrder();
        const std::vector<CharacterSkin*> again = TakePlayerSkins(12);
        EXPECT_EQ(std::set<CharacterSkin*>(again.begin(), again.end()), copies) << "the same copies, no new ones";
        EXPECT_EQ(Runs(Names(again)), shuffled);
        orders.push_back(Names(again));
    }
    EXPECT_EQ(m_Runtime.GetWorld().ObjectCount(), objects);
    // The first game and three more give four orders, and the set keeps all four only if no two
    // are alike.
    EXPECT_EQ(std::set<std::vector<std::string>>(orders.begin(), orders.end()).size(), orders.size())
        << "every game hands the skins out in a new order";
}

TEST_F(SkinManagerTest, TheThirteenthSurvivorGetsAnUnpooledCopyAndAnError)
{
    Skins().PreloadTemplates(12);
    TakePlayerSkins(12);
    // Opened after the twelve regular takes, so the single error belongs to the thirteenth.
    const engine::LogCapture log;
    CharacterSkin* thirteenth = Skins().GetPlayerSkin();
    ASSERT_NE(thirteenth, nullptr);
    EXPECT_EQ(log.Count(engine::LogLevel::Error, PoolMissMessage), 1u);
    EXPECT_FALSE(ObjectPool::IsPoolObject(thirteenth->GetSceneObject()));
    // Any of the six player skins will do, as no count is left to decide which.
    EXPECT_THAT(thirteenth->GetSceneObject().Name(), ::testing::MatchesRegex("P[1-6]"));
}

TEST_F(SkinManagerTest, EnemySkinsAreFreshCopiesOfTheEnemyList)
{
    Skins().PreloadTemplates(2);
    const std::size_t objects = m_Runtime.GetWorld().ObjectCount();
    std::set<std::string> names;
    // Twenty draws give both names room to turn up, and the set would also reveal a name from
    // outside the enemy list.
    for (int i = 0; i < 20; ++i) {
        CharacterSkin* skin = Skins().GetEnemySkin();
        ASSERT_NE(skin, nullptr);
        EXPECT_FALSE(ObjectPool::IsPoolObject(skin->GetSceneObject()));
        names.insert(skin->GetSceneObject().Name());
        // Destroyed at once, so the object count after the loop can be compared with the one
        // before it without running a frame.
        engine::SceneObject::DestroyImmediate(&skin->GetSceneObject());
    }
    EXPECT_EQ(names, (std::set<std::string>{"E1", "E2"}));
    EXPECT_EQ(m_Runtime.GetWorld().ObjectCount(), objects);
}

TEST_F(SkinManagerTest, AMissingCatalogueIsReportedOnceAndGivesNoSkins)
{
    // Switched before this test's first Instance() call, so the lookup runs against a root without
    // the catalogue.
    engine::Assets::SetRoot(CHASE_SOURCE_DIR "/tests/fixtures/game");
    const engine::LogCapture log;
    EXPECT_EQ(SkinManager::Instance(), nullptr);
    // The second call must give null again without adding an error, which the count of 1 below
    // confirms.
    EXPECT_EQ(SkinManager::Instance(), nullptr);
    EXPECT_EQ(log.Count(engine::LogLevel::Error, "SkinManager: the asset \"SkinManager\""), 1u);
}

} // namespace
