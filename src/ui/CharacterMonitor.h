#pragma once

#include "src/characters/BaseCharacter.h"

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
template <typename T>
class FieldList;
} // namespace engine

namespace chase {

class BaseCharacter;

// The base of HUD parts that follow the local player's character: it is handed the character
// when it spawns (OnLocalCharacterSpawned).
class CharacterMonitor : public engine::Component {
public:
    virtual void OnAttachCharacter(BaseCharacter* character);

    BaseCharacter* Character() const { return m_Character.Get(); }

protected:
    void OnCreate() override;
    void OnDestroy() override;

    engine::WeakHandle<BaseCharacter> m_Character;
};

// A part of the input panel meant for one side: shown while the local player is an enemy
// (m_IsEnemyPanel true) or while it is a survivor (false), and hidden otherwise. Until the local
// character spawns it keeps whatever state it has.
class UIInputElement : public CharacterMonitor {
public:
    static void Describe(engine::FieldList<UIInputElement>& fields);

    void OnAttachCharacter(BaseCharacter* character) override;
    // Also the listener of the character's OnCharacterIsEnemyChanged.
    void Refresh(bool isEnemy);
    // The match is over and its characters are going: their side changes stop reaching the
    // element, so that no entry is left on the event bus under a destroyed character.
    void OnMatchEnded();

    bool IsEnemyPanel() const { return m_IsEnemyPanel; }

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    void Detach();

    bool m_IsEnemyPanel = false;
};

} // namespace chase
