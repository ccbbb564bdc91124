/*
 * Checks two contracts that listeners rely on: which key the enemy-flag event is sent under, and
 * the number and name of each way a game can finish. The event test subscribes a recording element
 * and sends the same event under two keys; the other test needs no runtime.
 */
#include "src/game/CharacterEvents.h"
#include "src/game/GameFinish.h"

#include "src/core/EventHandler.h"

#include "engine/core/SceneObject.h"
#include "engine/core/StartupHooks.h"
#include "support/RuntimeFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using chase::CharacterEvents;
using chase::EventHandler;
using chase::GameFinish;
using engine::Callback;
using engine::SceneObject;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Stands in for the character's root component, the key of OnCharacterIsEnemyChanged.
class CharacterRoot : public engine::Component {};

// Keeps what it heard in order, so that no call, a repeated call and a wrong flag can be told
// apart.
struct InputElement {
    std::vector<std::string> Heard;
    void OnIsEnemyChanged(bool isEnemy) { Heard.push_back(isEnemy ? "enemy" : "survivor"); }
};

class EventCatalogueTest : public chase::testing::RuntimeTest {
protected:
    void SetUp() override { engine::StartupHooks::RunAll(); }
};

TEST_F(EventCatalogueTest, TheEnemyFlagIsKeyedByTheCharacterComponentNotItsObject)
{
    SceneObject* character = SceneObject::Create("Character");
    CharacterRoot* root = character->AddComponent<CharacterRoot>();
    InputElement element;
    EventHandler::Subscribe(root, CharacterEvents::OnCharacterIsEnemyChanged,
                            Callback<void(bool)>::Bind<&InputElement::OnIsEnemyChanged>(&element));

    // The component sits on this very object, but the object is a different key, so the element
    // hears nothing.
    EventHandler::Execute(character, CharacterEvents::OnCharacterIsEnemyChanged, true);
    EXPECT_THAT(element.Heard, IsEmpty());
    EventHandler::Execute(root, CharacterEvents::OnCharacterIsEnemyChanged, true);
    EXPECT_THAT(element.Heard, ElementsAre("enemy"));
}

TEST(GameFinishTest, MembersKeepTheirValuesAndNames)
{
    struct Case {
        GameFinish Finish;
        int Value;
        const char* Name;
    };
    // Inserting or reordering a member would shift these numbers and fail here.
    for (const Case test : {Case{GameFinish::TimeUp, 0, "TimeUp"}, Case{GameFinish::Death, 1, "Death"},
                            Case{GameFinish::Win, 2, "Win"}}) {
        EXPECT_EQ(static_cast<int>(test.Finish), test.Value);
        EXPECT_EQ(chase::GameFinishName(test.Finish), test.Name);
    }
    // An enum can hold a number that has no member, such as 7; the lookup must still return a
    // name.
    EXPECT_EQ(chase::GameFinishName(static_cast<GameFinish>(7)), "Unknown");
}

} // namespace
