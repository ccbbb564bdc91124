#pragma once

#include "src/core/EventName.h"

#include "engine/math/Vector3.h"

namespace chase {

class Ability;
class BaseCharacter;
class CharacterSkin;
class ILookSource;

// Character-level events. All are per object in EventHandler, keyed by the character's scene
// object (the one carrying BaseCharacter, CharacterLocomotion, Health, CharacterAbilities and
// CharacterSkinHandler), except:
// - OnLocalCharacterSpawned, which is global;
// - OnCharacterIsEnemyChanged, keyed by the BaseCharacter component itself.
// Payloads are listed in order; pointers never transfer ownership.
class CharacterEvents {
public:
    CharacterEvents() = delete;

    // (isGrounded) Raised by CharacterLocomotion when its grounded state changes. Heard by Jump
    // and Fall while active, NavMeshAgentMovement.
    static constexpr EventName<bool> OnCharacterIsGroundedChanged{"OnCharacterIsGroundedChanged"};
    // (ability, active) Raised by CharacterAbilities.TryStartAbility with true and TryStopAbility
    // with false. Heard by CharacterAbilities, the camera's current ViewType,
    // CharacterFootEffects.
    static constexpr EventName<Ability*, bool> OnCharacterAbilityActive{"OnCharacterAbilityActive"};
    // (amount, m) Raised by HeightChange: + its adjustment when it starts, - the same when it
    // stops. Heard by CapsuleColliderPositioner.
    static constexpr EventName<float> OnHeightChangeAdjustHeight{"OnHeightChangeAdjustHeight"};
    // (the local player's character) Global. Raised by PlayerCharacter.OnNetworkCharacterSpawned
    // for the owner only. Heard by CharacterMonitor.
    static constexpr EventName<BaseCharacter*> OnLocalCharacterSpawned{"OnLocalCharacterSpawned"};
    // (isEnemy) Keyed by the BaseCharacter component. Raised by BaseCharacter.SetEnemy. Heard by
    // UIInputElement.
    static constexpr EventName<bool> OnCharacterIsEnemyChanged{"OnCharacterIsEnemyChanged"};
    // (look source) Raised by CameraController.AttachCharacter with the controller as look
    // source. Heard by CharacterLocomotion, DetectObjectBase. LocalLookSource also raises the name,
    // with its own class as payload type (Execute<LocalLookSource*>(key, ...Value, this)), which by
    // the exact-signature rule reaches none of these listeners.
    static constexpr EventName<ILookSource*> OnCharacterAttachLookSource{"OnCharacterAttachLookSource"};
    // (the new skin) Raised by CharacterSkinHandler.SetSkin. Heard by the camera's ViewType,
    // LocalLookSource, Ragdoll, CharacterFootEffects.
    static constexpr EventName<CharacterSkin*> OnCharacterSkinChanged{"OnCharacterSkinChanged"};
    // (position, force) Raised by Health.Die. Heard by BaseCharacter, NetworkCharacter,
    // PlayerInput, Ragdoll, NavMeshAgentMovement, NpcNickname.
    static constexpr EventName<engine::Vector3, engine::Vector3> OnCharacterDeath{"OnCharacterDeath"};
    // Raised by BaseCharacter.OnRevive. Heard by PlayerInput, Ragdoll, NavMeshAgentMovement,
    // NpcNickname.
    static constexpr EventName<> OnCharacterRevive{"OnCharacterRevive"};
    // (the new view type is the first-person view) Keyed by the attached character's scene
    // object. Raised by CameraController.SetViewType. Heard by CharacterLocomotion,
    // ThirdPersonObject.
    static constexpr EventName<bool> OnPerspectiveChanged{"OnPerspectiveChanged"};
};

} // namespace chase
