#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/Vector3.h"

namespace engine {
class Camera;
class UIWorldText;
template <typename T>
class FieldList;
} // namespace engine

namespace chase {

class BaseCharacter;

// The nickname over a character's head: a world-space label on a child scene object of the
// character, shown for living survivors only, turned about the vertical axis to face the camera.
//
// The label takes the enemy flag each time its object is enabled (it does not follow the flag as
// it changes): enemy bots are switched off at spawn and on again later, so their labels hide when
// they come back. It hides on death and shows again on revive, unless the character is an enemy.
class NpcNickname : public engine::Component {
public:
    static void Describe(engine::FieldList<NpcNickname>& fields);

    std::string_view TypeName() const override { return "NpcNickname"; }

    // Shows the label's object for a survivor, hides it for an enemy.
    void Refresh();
    // Listeners on the character's scene object.
    void OnCharacterDeath(engine::Vector3 position, engine::Vector3 force);
    void OnCharacterRevive();

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnEnable() override;
    void OnUpdate() override;
    void OnDestroy() override;

private:
    void SetLabelActive(bool active);

    engine::UIWorldText* m_Text = nullptr;
    engine::WeakHandle<BaseCharacter> m_Character;
    engine::WeakHandle<engine::Camera> m_Camera;
    // The character's scene object, which the subscriptions are keyed on. It is kept apart from
    // m_Character because a character's components go before its children do, and the
    // subscriptions must still be removed then.
    engine::WeakHandle<engine::SceneObject> m_SubscribedObject;
};

} // namespace chase
