#pragma once

#include "src/game/GameFinish.h"

#include "engine/core/Component.h"

#include <optional>
#include <string_view>

namespace engine {
class SceneObject;
class Transform;
class UIButton;
} // namespace engine

namespace chase {

// The windowed game's start and end controls until the game's own menu and finish windows
// arrive: "Play as survivor" / "Play as hunter" start a game through the game manager, and when a
// game finishes "Back to menu" closes it the way the finish windows will.
class DebugMenu : public engine::Component {
public:
    void OnPlaySurvivor();
    void OnPlayHunter();
    void OnBackToMenu();

    void OnMatchWillStart();
    void OnGameFinished(GameFinish type);
    void OnMatchEnded();

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    engine::UIButton* MakeButton(engine::Transform& parent, std::string_view label, float y);
    void ShowStart(bool show);

    engine::SceneObject* m_Start = nullptr;
    engine::SceneObject* m_End = nullptr;
    std::optional<GameFinish> m_Finish;
};

} // namespace chase
