/*
 * Connects the strings found in character data to C++ types, so that a list entry of type "Jump"
 * can become a Jump held through an Ability pointer. The start and stop types are registered by
 * name as well, the container as a component, and the concrete abilities as objects with Ability
 * as their base.
 */
#include "src/abilities/AbilityTypes.h"

#include "src/abilities/Ability.h"
#include "src/abilities/Attack.h"
#include "src/abilities/CharacterAbilities.h"
#include "src/abilities/Fall.h"
#include "src/abilities/HeightChange.h"
#include "src/abilities/Jump.h"
#include "src/abilities/Ragdoll.h"
#include "src/abilities/SpeedChange.h"

#include "engine/assets/TypeRegistry.h"

namespace chase {

void RegisterAbilityTypes()
{
    using engine::TypeRegistry;
    using StartType = Ability::AbilityStartType;
    using StopType = Ability::AbilityStopType;
    // An enumerator gets its data name from its pair here, so one added to the enum needs a pair
    // too.
    TypeRegistry::RegisterEnum<StartType>("AbilityStartType", {{"Manual", StartType::Manual},
                                                                {"Automatic", StartType::Automatic},
                                                                {"ButtonDown", StartType::ButtonDown},
                                                                {"ButtonDownContinuous", StartType::ButtonDownContinuous}});
    TypeRegistry::RegisterEnum<StopType>("AbilityStopType", {{"Manual", StopType::Manual},
                                                              {"Automatic", StopType::Automatic},
                                                              {"ButtonDown", StopType::ButtonDown},
                                                              {"ButtonUp", StopType::ButtonUp}});
    TypeRegistry::RegisterComponent<CharacterAbilities>("CharacterAbilities");
    // The second type matches the std::unique_ptr<Ability> elements of CharacterAbilities.
    // DetectObjectBase has no entry because its protected constructor makes it usable as a base
    // only.
    TypeRegistry::RegisterObject<Jump, Ability>("Jump");
    TypeRegistry::RegisterObject<Fall, Ability>("Fall");
    TypeRegistry::RegisterObject<HeightChange, Ability>("HeightChange");
    TypeRegistry::RegisterObject<SpeedChange, Ability>("SpeedChange");
    TypeRegistry::RegisterObject<Ragdoll, Ability>("Ragdoll");
    TypeRegistry::RegisterObject<Attack, Ability>("Attack");
}

} // namespace chase
