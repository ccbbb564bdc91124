/*
 * Enters the character classes in the type registry under fixed names. The strings are written out
 * separately from the class names, so renaming a class leaves its registered name alone, while
 * editing a string changes the name that templates and scenes have to use.
 */
#include "src/characters/CharacterTypes.h"

#include "src/characters/CharacterShadow.h"
#include "src/characters/CharacterSkin.h"
#include "src/characters/CharacterSkinHandler.h"
#include "src/characters/EnemyCollider.h"
#include "src/characters/Health.h"
#include "src/characters/HumanoidSkin.h"
#include "src/characters/NpcCharacter.h"
#include "src/characters/PlayerCharacter.h"
#include "src/characters/ReviveGraceGlow.h"
#include "src/characters/SkinData.h"
#include "src/characters/SkinManager.h"

#include "engine/assets/TypeRegistry.h"

namespace chase {

void RegisterCharacterTypes()
{
    using engine::TypeRegistry;
    // The second type is the one other components look these up by, as in
    // GetComponent<BaseCharacter>().
    TypeRegistry::RegisterComponent<PlayerCharacter, BaseCharacter>("PlayerCharacter");
    TypeRegistry::RegisterComponent<NpcCharacter, BaseCharacter>("NpcCharacter");
    TypeRegistry::RegisterComponent<CharacterHealth, Health>("CharacterHealth");
    TypeRegistry::RegisterComponent<EnemyCollider>("EnemyCollider");
    TypeRegistry::RegisterComponent<CharacterShadow>("CharacterShadow");
    TypeRegistry::RegisterComponent<ReviveGraceGlow>("ReviveGraceGlow");
    TypeRegistry::RegisterComponent<CharacterSkinHandler>("CharacterSkinHandler");
    TypeRegistry::RegisterComponent<CharacterSkin>("CharacterSkin");
    TypeRegistry::RegisterComponent<HumanoidSkin>("HumanoidSkin");
    TypeRegistry::RegisterComponent<SkinManager>("SkinManager");
    // Registered as an object, not as a component, unlike the entries above.
    TypeRegistry::RegisterObject<SkinData>("SkinData");
}

} // namespace chase
