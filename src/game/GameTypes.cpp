#include "src/game/GameTypes.h"

#include "src/abilities/Ability.h"
#include "src/abilities/CharacterAbilities.h"
#include "src/abilities/Fall.h"
#include "src/abilities/HeightChange.h"
#include "src/abilities/Jump.h"
#include "src/abilities/SpeedChange.h"
#include "src/ai/BotTypes.h"
#include "src/characters/CharacterSkin.h"
#include "src/characters/CharacterSkinHandler.h"
#include "src/characters/EnemyCollider.h"
#include "src/characters/Health.h"
#include "src/characters/HumanoidSkin.h"
#include "src/characters/NpcCharacter.h"
#include "src/characters/PlayerCharacter.h"
#include "src/characters/SkinData.h"
#include "src/characters/SkinManager.h"
#include "src/core/ObjectPool.h"
#include "src/game/BaseModeData.h"
#include "src/game/CharacterManager.h"
#include "src/game/DefaultMode.h"
#include "src/game/GameComponents.h"
#include "src/game/GameFinish.h"
#include "src/game/GameManager.h"
#include "src/game/Map.h"
#include "src/game/MapManager.h"
#include "src/game/SpawnPoint.h"
#include "src/game/UITimer.h"
#include "src/game/Waypoint.h"
#include "src/locomotion/AnimatorMonitor.h"
#include "src/locomotion/CapsuleColliderPositioner.h"
#include "src/locomotion/CharacterLocomotion.h"
#include "src/locomotion/FirstPerson.h"
#include "src/locomotion/PlayerInput.h"
#include "src/locomotion/PlayerLocomotionHandler.h"
#include "src/locomotion/ScriptedInputTimeline.h"
#include "src/locomotion/ThirdPerson.h"
#include "src/locomotion/TouchInput.h"
#include "src/network/NetworkCharacter.h"
#include "src/network/NetworkManager.h"
#include "src/network/NetworkPhysicsObject.h"
#include "src/ui/AudioClipSet.h"
#include "src/ui/AudioManager.h"

#include "engine/assets/TypeRegistry.h"
#include "engine/audio/AudioClipLibrary.h"
#include "engine/behavior/BehaviorTree.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/render/RenderTypes.h"
#include "engine/ui/UITypes.h"

namespace chase {

namespace {

void RegisterEngineTypes()
{
    engine::RegisterAudioTypes();
    engine::RegisterPhysicsTypes();
    engine::RegisterRenderTypes();
    engine::RegisterUITypes();
}

void RegisterCoreTypes()
{
    using engine::TypeRegistry;
    TypeRegistry::RegisterComponent<ObjectPool>("ObjectPool");
}

void RegisterGameFlowTypes()
{
    using engine::TypeRegistry;
    TypeRegistry::RegisterEnum<GameFinish>(
        "GameFinish", {{"TimeUp", GameFinish::TimeUp}, {"Death", GameFinish::Death}, {"Win", GameFinish::Win}});
    TypeRegistry::RegisterObject<BaseModeData>("BaseModeData");
    TypeRegistry::RegisterComponent<GameManager>("GameManager");
    TypeRegistry::RegisterComponent<GameComponents>("GameComponents");
    TypeRegistry::RegisterComponent<CharacterManager>("CharacterManager");
    TypeRegistry::RegisterComponent<MapManager>("MapManager");
    TypeRegistry::RegisterComponent<DefaultMode, BaseMode>("DefaultMode");
    TypeRegistry::RegisterComponent<UITimer>("UITimer");
    TypeRegistry::RegisterComponent<Map>("Map");
    TypeRegistry::RegisterComponent<SpawnPoint>("SpawnPoint");
    TypeRegistry::RegisterComponent<Waypoint>("Waypoint");
}

void RegisterNetworkTypes()
{
    using engine::TypeRegistry;
    TypeRegistry::RegisterComponent<NetworkManager>("NetworkManager");
    TypeRegistry::RegisterComponent<NetworkCharacter>("NetworkCharacter");
    TypeRegistry::RegisterComponent<NetworkPhysicsObject>("NetworkPhysicsObject");
}

void RegisterCharacterTypes()
{
    using engine::TypeRegistry;
    TypeRegistry::RegisterComponent<PlayerCharacter, BaseCharacter>("PlayerCharacter");
    TypeRegistry::RegisterComponent<NpcCharacter, BaseCharacter>("NpcCharacter");
    TypeRegistry::RegisterComponent<CharacterHealth, Health>("CharacterHealth");
    TypeRegistry::RegisterComponent<EnemyCollider>("EnemyCollider");
    TypeRegistry::RegisterComponent<CharacterSkinHandler>("CharacterSkinHandler");
    TypeRegistry::RegisterComponent<CharacterSkin>("CharacterSkin");
    TypeRegistry::RegisterComponent<HumanoidSkin>("HumanoidSkin");
    TypeRegistry::RegisterComponent<SkinManager>("SkinManager");
    TypeRegistry::RegisterObject<SkinData>("SkinData");
    // The component a bot's behaviour tree runs in.
    TypeRegistry::RegisterComponent<engine::BehaviorTree>("BehaviorTree");
    TypeRegistry::RegisterComponent<PlayerInput>("PlayerInput");
}

void RegisterLocomotionTypes()
{
    using engine::TypeRegistry;
    TypeRegistry::RegisterComponent<CharacterLocomotion>("CharacterLocomotion");
    TypeRegistry::RegisterComponent<CapsuleColliderPositioner>("CapsuleColliderPositioner");
    TypeRegistry::RegisterComponent<AnimatorMonitor>("AnimatorMonitor");
    TypeRegistry::RegisterComponent<CharacterLocomotionHandler>("CharacterLocomotionHandler");
    TypeRegistry::RegisterComponent<PlayerLocomotionHandler, CharacterLocomotionHandler>("PlayerLocomotionHandler");
    TypeRegistry::RegisterComponent<TouchInput, PlayerInput>("TouchInput");
    // Movement types go by their full names: the camera's view types share the short ones.
    TypeRegistry::RegisterObject<MovementTypes::FirstPerson, MovementTypes::MovementType>(
        "Controller.Character.MovementTypes.FirstPerson");
    TypeRegistry::RegisterObject<MovementTypes::ThirdPerson, MovementTypes::MovementType>(
        "Controller.Character.MovementTypes.ThirdPerson");
    TypeRegistry::RegisterObject<ScriptedInputTimeline>("ScriptedInputTimeline");
}

void RegisterAbilityTypes()
{
    using engine::TypeRegistry;
    using StartType = Ability::AbilityStartType;
    using StopType = Ability::AbilityStopType;
    TypeRegistry::RegisterEnum<StartType>("AbilityStartType", {{"Manual", StartType::Manual},
                                                                {"Automatic", StartType::Automatic},
                                                                {"ButtonDown", StartType::ButtonDown},
                                                                {"ButtonDownContinuous", StartType::ButtonDownContinuous}});
    TypeRegistry::RegisterEnum<StopType>("AbilityStopType", {{"Manual", StopType::Manual},
                                                              {"Automatic", StopType::Automatic},
                                                              {"ButtonDown", StopType::ButtonDown},
                                                              {"ButtonUp", StopType::ButtonUp}});
    TypeRegistry::RegisterComponent<CharacterAbilities>("CharacterAbilities");
    TypeRegistry::RegisterObject<Jump, Ability>("Jump");
    TypeRegistry::RegisterObject<Fall, Ability>("Fall");
    TypeRegistry::RegisterObject<HeightChange, Ability>("HeightChange");
    TypeRegistry::RegisterObject<SpeedChange, Ability>("SpeedChange");
}

void RegisterPresentationTypes()
{
    using engine::TypeRegistry;
    TypeRegistry::RegisterObject<AudioClipSet>("AudioClipSet");
    TypeRegistry::RegisterComponent<AudioManager>("AudioManager");
}

} // namespace

void RegisterGameTypes()
{
    RegisterEngineTypes();
    RegisterCoreTypes();
    RegisterGameFlowTypes();
    RegisterNetworkTypes();
    RegisterCharacterTypes();
    RegisterLocomotionTypes();
    RegisterAbilityTypes();
    RegisterBotTypes();
    RegisterPresentationTypes();
}

} // namespace chase
