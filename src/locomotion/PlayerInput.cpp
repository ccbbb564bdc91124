/*
 * Answers button and axis queries from the engine's input, and switches the component off and on
 * with the character's death and revival. Creation subscribes to both events of its own scene
 * object, and destruction removes the same two subscriptions. The enabled flag does not gate the
 * queries here, so a caller has to check it, as PlayerLocomotionHandler does each update.
 */
#include "src/locomotion/PlayerInput.h"

#include "src/core/EventHandler.h"
#include "src/game/CharacterEvents.h"

#include "engine/input/Input.h"

namespace chase {

namespace {
using engine::Callback;
} // namespace

void PlayerInput::OnCreate()
{
    EventHandler::Subscribe(&GetSceneObject(), CharacterEvents::OnCharacterDeath,
                            Callback<void(engine::Vector3, engine::Vector3)>::Bind<&PlayerInput::OnDeath>(this));
    EventHandler::Subscribe(&GetSceneObject(), CharacterEvents::OnCharacterRevive,
                            Callback<void()>::Bind<&PlayerInput::OnRevive>(this));
}

void PlayerInput::OnDestroy()
{
    // The callback is built from the same method and object as in OnCreate, so that it names the
    // subscription made there.
    EventHandler::Unsubscribe(&GetSceneObject(), CharacterEvents::OnCharacterDeath,
                              Callback<void(engine::Vector3, engine::Vector3)>::Bind<&PlayerInput::OnDeath>(this));
    EventHandler::Unsubscribe(&GetSceneObject(), CharacterEvents::OnCharacterRevive,
                              Callback<void()>::Bind<&PlayerInput::OnRevive>(this));
}

engine::Vector2 PlayerInput::ConsumeLookDelta()
{
    // Copied before the reset, so a second call without new look input returns zero.
    const engine::Vector2 delta = m_LookDelta;
    m_LookDelta = engine::Vector2::Zero();
    return delta;
}

bool PlayerInput::GetButtonInternal(std::string_view buttonName) const { return engine::Input::GetButton(buttonName); }

bool PlayerInput::GetButtonUpInternal(std::string_view buttonName) const
{
    return engine::Input::GetButtonUp(buttonName);
}

bool PlayerInput::GetButtonDownInternal(std::string_view buttonName) const
{
    return engine::Input::GetButtonDown(buttonName);
}

float PlayerInput::GetAxisRawInternal(std::string_view axis) const { return engine::Input::GetAxisRaw(axis); }

void PlayerInput::OnDeath(engine::Vector3 /*position*/, engine::Vector3 /*force*/) { SetEnabled(false); }

void PlayerInput::OnRevive() { SetEnabled(true); }

} // namespace chase
