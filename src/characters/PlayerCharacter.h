#pragma once

#include "src/characters/BaseCharacter.h"

namespace chase {

class CameraController;

// The local player's character: the static Local reference and the camera.
//
// The camera is the scene's CameraController (held by GameComponents): attached on spawn, given
// its view type on spawn, revive and side change, and let go on despawn.
class PlayerCharacter : public BaseCharacter {
public:
    // The local player's character; set by Initialize, never cleared here.
    static PlayerCharacter* Local() { return s_Local.Get(); }
    static void DomainReset() { s_Local.Reset(); }

    // The base step, then Local = this when the character is the owner's.
    void Initialize(int actorId) override;
    // The base step, then, for the owner, the view type for the flag.
    void SetEnemy(bool isEnemy) override;
    // For the owner: the camera first, then the base step (flag, skin, view type), then the
    // global OnLocalCharacterSpawned with this character.
    void OnNetworkCharacterSpawned() override;
    // The base step (skin back to the pool), then, for the owner, the camera lets go.
    void OnNetworkCharacterDespawned() override;
    // The base step, then, for the owner, the view type again for the current flag.
    void OnRevive() override;
    // The camera follows this character's motor.
    virtual void SetupCamera();

private:
    bool IsOwner() const;
    // First person when the stored perspective choice says so; otherwise the hunter's
    // third-person view for an enemy and the survivor's for a survivor.
    void SelectViewType(bool isEnemy);
    // The camera lets go of the character, while the game manager still exists.
    void DetachCamera();
    // The scene's camera controller; null when the scene has none.
    static CameraController* SceneCameraController();

    static inline engine::WeakHandle<PlayerCharacter> s_Local;
};

} // namespace chase
