#include "src/ui/UITypes.h"

#include "src/ui/AudioClipSet.h"
#include "src/ui/AudioManager.h"
#include "src/ui/CharacterFootEffects.h"
#include "src/ui/NpcNickname.h"

#include "engine/assets/TypeRegistry.h"

namespace chase {

void RegisterUITypes()
{
    using engine::TypeRegistry;
    TypeRegistry::RegisterObject<AudioClipSet>("AudioClipSet");
    TypeRegistry::RegisterComponent<AudioManager>("AudioManager");
    TypeRegistry::RegisterComponent<NpcNickname>("NpcNickname");
    TypeRegistry::RegisterComponent<CharacterFootEffects>("CharacterFootEffects");
}

} // namespace chase
