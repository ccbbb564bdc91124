// The match HUD: panels that swap with the match, the list of the other survivors with its killed
// markers, side-bound input elements and the restart button.
#include "HudFixture.h"

#include "src/characters/PlayerCharacter.h"
#include "src/ui/UIPlayerList.h"

#include "engine/ui/UIImage.h"
#include "engine/ui/UIText.h"

#include <gmock/gmock.h>

#include <string>
#include <vector>

namespace {

using chase::BaseCharacter;

class HudTest : public chase::testing::HudTest {
protected:
    engine::Transform& Rows() { return Hud("Input/List/Rows").GetTransform(); }
    // The rows a player sees: those not on their way out at the end of the frame.
    std::vector<chase::UIPlayerListItem*> LiveRows()
    {
        std::vector<chase::UIPlayerListItem*> rows;
        for (int i = 0; i < Rows().ChildCount(); ++i) {
            engine::SceneObject& row = Rows().GetChild(i)->GetSceneObject();
            if (!row.IsDestroying()) {
                rows.push_back(row.GetComponent<chase::UIPlayerListItem>());
            }
        }
        return rows;
    }
    std::vector<std::string> Nicknames()
    {
        std::vector<std::string> names;
        for (chase::UIPlayerListItem* row : LiveRows()) {
            names.push_back(row->Nickname()->Text());
        }
        return names;
    }
    // Nicknames of the survivors other than the player, in the match's order.
    std::vector<std::string> OtherSurvivors()
    {
        std::vector<std::string> names;
        for (const auto& handle : Match()->Characters()) {
            const BaseCharacter* character = handle.Get();
            if (!character->IsEnemy && character != chase::PlayerCharacter::Local()) {
                names.push_back(character->Nickname);
            }
        }
        return names;
    }
};

TEST_F(HudTest, ThePanelsSwapWithTheMatchAndTheListShowsTheOtherSurvivors)
{
    struct Case {
        bool IsEnemy;
        std::size_t Rows;
    };
    // Four survivors in each match: a survivor player sees the other three, a hunter all four.
    for (const Case c : {Case{false, 3}, Case{true, 4}}) {
        SCOPED_TRACE(c.IsEnemy ? "hunter" : "survivor");
        EXPECT_TRUE(Hud("Menu").ActiveSelf());
        EXPECT_FALSE(Hud("Input").ActiveSelf());
        EXPECT_EQ(Rows().ChildCount(), 0) << "rows laid out while editing go at once; none between matches";

        StartFromMenu(c.IsEnemy);
        EXPECT_FALSE(Hud("Menu").ActiveSelf());
        EXPECT_TRUE(Hud("Input").ActiveSelf());
        EXPECT_EQ(LiveRows().size(), c.Rows);
        EXPECT_EQ(Nicknames(), OtherSurvivors());

        Click("Input/Restart");
        EXPECT_EQ(Match(), nullptr);
        EXPECT_TRUE(Hud("Menu").ActiveSelf());
        EXPECT_FALSE(Hud("Input").ActiveSelf());
        EXPECT_TRUE(LiveRows().empty());
        m_Runtime.RunFrame();
    }
}

TEST_F(HudTest, ACaughtSurvivorKeepsItsRowWithTheKilledMarkerUntilRevived)
{
    StartFromMenu(true);
    BaseCharacter& victim = Character(2); // the second survivor bot
    ASSERT_FALSE(victim.IsEnemy);
    const auto marker = [this](std::size_t row) { return LiveRows()[row]->Killed()->GetSceneObject().ActiveSelf(); };
    EXPECT_FALSE(marker(1));
    const auto rowsBefore = LiveRows();

    Kill(victim);
    ASSERT_EQ(LiveRows().size(), 4u) << "the row stays in the list";
    EXPECT_TRUE(marker(1)) << "at once, in the frame of the death";
    EXPECT_FALSE(marker(0));
    EXPECT_EQ(LiveRows(), rowsBefore) << "the same rows, filled again in place";
    m_Runtime.RunFrame();
    EXPECT_EQ(Rows().ChildCount(), 4);

    victim.Health->Revive();
    EXPECT_FALSE(marker(1));
}

TEST_F(HudTest, InputElementsShowForTheirSideOnly)
{
    struct Case {
        bool IsEnemy;
        bool SurvivorOnlyShown;
        bool HunterOnlyShown;
    };
    for (const Case c : {Case{false, true, false}, Case{true, false, true}}) {
        SCOPED_TRACE(c.IsEnemy ? "hunter" : "survivor");
        StartFromMenu(c.IsEnemy);
        EXPECT_EQ(Hud("Input/SurvivorOnly").ActiveSelf(), c.SurvivorOnlyShown);
        EXPECT_EQ(Hud("Input/HunterOnly").ActiveSelf(), c.HunterOnlyShown);

        // The local character changing sides moves the elements with it.
        chase::PlayerCharacter::Local()->SetEnemy(!c.IsEnemy);
        EXPECT_EQ(Hud("Input/SurvivorOnly").ActiveSelf(), !c.SurvivorOnlyShown);
        EXPECT_EQ(Hud("Input/HunterOnly").ActiveSelf(), !c.HunterOnlyShown);
        Click("Input/Restart");
        m_Runtime.RunFrame();
    }
}

TEST_F(HudTest, TheRestartButtonEndsOnlyARunningMatch)
{
    // Outside a match the click changes nothing (the button is reachable only through the panel,
    // but the click itself is what is tested).
    Hud("Input").SetActive(true);
    Click("Input/Restart");
    EXPECT_EQ(Match(), nullptr);
    Hud("Input").SetActive(false);

    StartFromMenu(false);
    Click("Input/Restart");
    EXPECT_EQ(Match(), nullptr);
    EXPECT_TRUE(Hud("Menu").ActiveSelf());
    m_Runtime.RunFrame();
    EXPECT_EQ(m_Runtime.GetWorld().FindComponent<BaseCharacter>(true), nullptr) << "the characters are gone";
}

} // namespace
