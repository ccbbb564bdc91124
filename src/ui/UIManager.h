#pragma once

#include "src/core/Singleton.h"

#include "engine/core/Object.h"

namespace engine {
template <typename T>
class FieldList;
class SceneObject;
} // namespace engine

namespace chase {

// The HUD's two top-level panels, which swap when a match starts and ends: the menu panel (pick a
// side) before and between matches, the input panel (the controls) during one.
class UIManager : public Singleton<UIManager> {
public:
    static void Describe(engine::FieldList<UIManager>& fields);

    engine::SceneObject* Menu() const { return m_Menu.Get(); }
    engine::SceneObject* InputPanel() const { return m_Input.Get(); }

    void OnMatchWillStart();
    void OnMatchEnded();

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;

private:
    engine::WeakHandle<engine::SceneObject> m_Menu;
    engine::WeakHandle<engine::SceneObject> m_Input;
    // From OnMatchWillStart to OnMatchEnded.
    bool m_InMatch = false;
};

} // namespace chase
