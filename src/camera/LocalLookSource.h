#pragma once

#include "src/camera/ILookSource.h"

#include "engine/core/Component.h"

namespace chase {

class CharacterSkin;
class INetworkCharacter;

// A bot's look source: its eyes are the head bone of its skin (or, for a skin without a humanoid
// skeleton, the component's own transform). On the local player's character it removes itself at
// spawn, since the player looks through the camera controller.
class LocalLookSource : public engine::Component, public ILookSource {
public:
    std::string_view TypeName() const override { return "LocalLookSource"; }

    engine::SceneObject& SceneObject() const override;
    engine::Vector3 GetLookPosition() const override;
    engine::Vector3 GetLookDirection() const override;

    // Listener of "OnCharacterSkinChanged": the first skin fixes the look transform; then the
    // character hears "OnCharacterAttachLookSource" with this component as a LocalLookSource.
    void OnCharacterSkinChanged(CharacterSkin* skin);
    // Listener of the network character's spawn: the owner's character does not keep it.
    void OnSpawned();

    // The transform looked from: the head bone, or this object's own; null until the first skin.
    engine::Transform* LookTransform() const;

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    // The look transform's position and forward direction, or this object's own.
    const engine::Transform& LookFrom() const;

    engine::WeakHandle<engine::SceneObject> m_LookTransform;
    INetworkCharacter* m_NetworkCharacter = nullptr;
};

} // namespace chase
