#pragma once

#include "src/locomotion/IPlayerInput.h"
#include "src/network/INetworkInputBridge.h"

#include "engine/core/Component.h"
#include "engine/math/Vector3.h"

namespace chase {

// The local player's input: named axes and buttons of the engine's input (keyboard, mouse,
// gamepad, or the scripted device in headless runs and tests). The public queries forward to the
// *Internal ones, which variants override to read another source. The component is switched off
// while the player is dead and on again at the revive.
class PlayerInput : public engine::Component, public IPlayerInput, public INetworkInputBridge {
public:
    engine::Vector2 LookDelta() const override { return m_LookDelta; }
    float GetAxisRaw(std::string_view axis) const override { return GetAxisRawInternal(axis); }
    bool GetButton(std::string_view buttonName) const override { return GetButtonInternal(buttonName); }
    bool GetButtonDown(std::string_view buttonName) const override { return GetButtonDownInternal(buttonName); }
    bool GetButtonUp(std::string_view buttonName) const override { return GetButtonUpInternal(buttonName); }
    engine::Vector2 ConsumeLookDelta() override;

    // Held this frame, released this frame, pressed this frame; the raw axis value this frame.
    virtual bool GetButtonInternal(std::string_view buttonName) const;
    virtual bool GetButtonUpInternal(std::string_view buttonName) const;
    virtual bool GetButtonDownInternal(std::string_view buttonName) const;
    virtual float GetAxisRawInternal(std::string_view axis) const;

    // OnCharacterDeath on the character: the input is switched off.
    virtual void OnDeath(engine::Vector3 position, engine::Vector3 force);
    // OnCharacterRevive on the character: the input is switched on again.
    virtual void OnRevive();

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    // Nothing feeds it yet: look input arrives through the "Mouse X" and "Mouse Y" axes.
    engine::Vector2 m_LookDelta;
};

} // namespace chase
