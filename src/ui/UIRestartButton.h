#pragma once

#include "engine/core/Component.h"

namespace engine {
class UIButton;
class UIText;
template <typename T>
class FieldList;
} // namespace engine

namespace chase {

// On a button of the input panel: ends the running match, as losing it does, and brings back the
// menu. Outside a match a click does nothing. No advert is asked for.
class UIRestartButton : public engine::Component {
public:
    void OnClick();

    engine::UIButton* Button() const { return m_Button; }

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    engine::UIButton* m_Button = nullptr;
};

// On a button of the menu panel: starts a game for its side (m_IsEnemy: the player hunts).
class UIStartGameButton : public engine::Component {
public:
    static void Describe(engine::FieldList<UIStartGameButton>& fields);

    void OnClick();

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    engine::UIButton* m_Button = nullptr;
    bool m_IsEnemy = false;
};

// On a text of the menu panel: says why the game the player asked for could not be played (a
// broken asset, a map without spawn points); empty while there is nothing to say.
class UIStartProblem : public engine::Component {
protected:
    void OnCreate() override;
    void OnUpdate() override;

private:
    engine::UIText* m_Text = nullptr;
};

} // namespace chase
