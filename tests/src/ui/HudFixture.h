#pragma once

// The HUD on a small scene: a game manager, a map with six spawn points, four survivors and two
// enemies per match, and a HUD with the menu and input panels, the player list, side-bound input
// elements, the restart button and the three finish windows.
#include "src/characters/BaseCharacter.h"
#include "src/characters/Health.h"
#include "src/game/DefaultMode.h"
#include "src/game/GameManager.h"
#include "src/game/GameMatch.h"
#include "app/chase/ChaseTypes.h"
#include "src/game/UITimer.h"

#include "engine/assets/Assets.h"
#include "engine/assets/SceneManager.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/ui/UIButton.h"
#include "support/RuntimeFixture.h"

#include <gtest/gtest.h>

#include <string_view>

namespace chase::testing {

class HudTest : public RuntimeTest {
protected:
    HudTest()
    {
        RegisterChaseTypes();
        engine::Assets::SetRoot(CHASE_SOURCE_DIR "/tests/fixtures/hud");
        EXPECT_TRUE(engine::SceneManager::LoadScene(0));
        m_Runtime.RunFrame();
    }
    ~HudTest() override
    {
        m_Runtime.GetWorld().DestroyAll();
        engine::Assets::SetRoot(CHASE_SOURCE_DIR "/assets");
    }

    // An object of the HUD by its path under the HUD ("Input/List").
    engine::SceneObject& Hud(std::string_view path)
    {
        engine::Transform* hud = nullptr;
        for (engine::Transform* root : engine::World::Current().Roots()) {
            if (root->GetSceneObject().Name() == "HUD") {
                hud = root;
            }
        }
        EXPECT_NE(hud, nullptr);
        engine::Transform* found = hud != nullptr ? hud->Find(path) : nullptr;
        EXPECT_NE(found, nullptr) << path;
        return found->GetSceneObject();
    }
    template <typename T>
    T& HudComponent(std::string_view path)
    {
        T* component = Hud(path).GetComponent<T>();
        EXPECT_NE(component, nullptr) << path;
        return *component;
    }
    void Click(std::string_view path) { HudComponent<engine::UIButton>(path).Click(); }

    GameManager& Manager() { return *GameManager::Instance(); }
    GameMatch* Match() { return Manager().CurrentMatch(); }
    DefaultMode& Mode()
    {
        DefaultMode* mode = nullptr;
        EXPECT_TRUE(Match()->TryGetMode(mode));
        return *mode;
    }
    BaseCharacter& Character(std::size_t index) { return *Match()->Characters()[index].Get(); }
    void Kill(BaseCharacter& character) { character.Health->Die({}, {}); }
    // Starts a game from the menu and runs until every character has spawned.
    void StartFromMenu(bool isEnemy)
    {
        Click(isEnemy ? "Menu/Hunter" : "Menu/Survivor");
        m_Runtime.RunFrames(7);
        ASSERT_NE(Match(), nullptr);
        ASSERT_TRUE(Match()->HasCharacters());
    }
    void RunSeconds(double seconds) { m_Runtime.RunFrames(static_cast<int>(seconds * 60.0 + 0.5)); }
    // Runs until the game timer shows the value (after the countdown).
    void RunUntilTimerShows(int value)
    {
        for (int frame = 0; frame < 60 * 70 && Mode().Timer()->Value() != value; ++frame) {
            m_Runtime.RunFrame();
        }
        ASSERT_EQ(Mode().Timer()->Value(), value);
    }

    engine::SceneManager m_Scenes{m_Runtime};
};

} // namespace chase::testing
