/*
 * Forwards to one registration function per module, the engine's five first and then the game's
 * ten, and keeps no state of its own, so the effect of a second call is decided inside those
 * functions.
 */
#include "app/chase/ChaseTypes.h"

#include "src/abilities/AbilityTypes.h"
#include "src/ai/BotTypes.h"
#include "src/camera/CameraTypes.h"
#include "src/characters/CharacterTypes.h"
#include "src/core/CoreTypes.h"
#include "src/game/GameTypes.h"
#include "src/locomotion/LocomotionTypes.h"
#include "src/monetization/MonetizationTypes.h"
#include "src/network/NetworkTypes.h"
#include "src/ui/UITypes.h"

#include "engine/audio/AudioClipLibrary.h"
#include "engine/behavior/BehaviorTypes.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/render/RenderTypes.h"
#include "engine/ui/UITypes.h"

namespace chase {

void RegisterChaseTypes()
{
    engine::RegisterAudioTypes();
    engine::RegisterBehaviorTypes();
    engine::RegisterPhysicsTypes();
    engine::RegisterRenderTypes();
    engine::RegisterUITypes();

    RegisterCoreTypes();
    RegisterGameTypes();
    RegisterNetworkTypes();
    RegisterCharacterTypes();
    RegisterLocomotionTypes();
    RegisterAbilityTypes();
    RegisterBotTypes();
    RegisterCameraTypes();
    // Unqualified, the name finds the game's own function here; the engine's function of the same
    // name needs its prefix above.
    RegisterUITypes();
    RegisterMonetizationTypes();
}

} // namespace chase
