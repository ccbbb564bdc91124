#pragma once

#include "src/abilities/Ability.h"

#include "engine/core/Object.h"

namespace engine {
class Component;
}

namespace chase {

class ILookSource;

// The base of abilities that look for something around the character. Holds the character's
// look source from the moment the camera announces itself ("OnCharacterAttachLookSource" on the
// character); a bot's head follower does not announce itself to this listener, so a bot has none.
class DetectObjectBase : public Ability {
public:
    // The announced look source; null before an announcement and once it is gone.
    ILookSource* LookSource() const;

    // Listener of "OnCharacterAttachLookSource".
    void OnCharacterAttachLookSource(ILookSource* lookSource);

    void OnInitialize() override;
    void OnDeinitialize() override;

protected:
    DetectObjectBase() = default;

    ILookSource* m_LookSource = nullptr;

private:
    // The look source as a component, when it is one, so that a destroyed one reads as gone.
    engine::WeakHandle<engine::Component> m_LookSourceComponent;
    bool m_LookSourceIsComponent = false;
};

} // namespace chase
