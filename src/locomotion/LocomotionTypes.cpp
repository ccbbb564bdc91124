/*
 * Enters the locomotion classes in the engine's type registry under string names, with separate
 * calls for components and plain objects.
 */
#include "src/locomotion/LocomotionTypes.h"

#include "src/locomotion/AnimatorMonitor.h"
#include "src/locomotion/CapsuleColliderPositioner.h"
#include "src/locomotion/CharacterLocomotion.h"
#include "src/locomotion/CharacterLocomotionHandler.h"
#include "src/locomotion/FirstPerson.h"
#include "src/locomotion/PlayerInput.h"
#include "src/locomotion/PlayerLocomotionHandler.h"
#include "src/locomotion/ScriptedInputTimeline.h"
#include "src/locomotion/ThirdPerson.h"
#include "src/locomotion/TouchInput.h"

#include "engine/assets/TypeRegistry.h"

namespace chase {

void RegisterLocomotionTypes()
{
    using engine::TypeRegistry;
    // The string, not the C++ class name, is the key here: a class can be renamed freely, but
    // changing its string breaks data that still uses the old one.
    TypeRegistry::RegisterComponent<PlayerInput>("PlayerInput");
    TypeRegistry::RegisterComponent<TouchInput, PlayerInput>("TouchInput");
    TypeRegistry::RegisterComponent<CharacterLocomotion>("CharacterLocomotion");
    TypeRegistry::RegisterComponent<CapsuleColliderPositioner>("CapsuleColliderPositioner");
    TypeRegistry::RegisterComponent<AnimatorMonitor>("AnimatorMonitor");
    TypeRegistry::RegisterComponent<CharacterLocomotionHandler>("CharacterLocomotionHandler");
    TypeRegistry::RegisterComponent<PlayerLocomotionHandler, CharacterLocomotionHandler>("PlayerLocomotionHandler");
    // Movement types go by their full names: the camera's view types share the short ones.
    TypeRegistry::RegisterObject<MovementTypes::FirstPerson, MovementTypes::MovementType>(
        "Controller.Character.MovementTypes.FirstPerson");
    // The second template argument is the base class through which the motor owns its movement
    // types. The motor selects among them by exact class, so a further movement type needs its own
    // registration here, again with MovementType as the base.
    TypeRegistry::RegisterObject<MovementTypes::ThirdPerson, MovementTypes::MovementType>(
        "Controller.Character.MovementTypes.ThirdPerson");
    TypeRegistry::RegisterObject<ScriptedInputTimeline>("ScriptedInputTimeline");
}

} // namespace chase
