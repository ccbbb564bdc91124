/*
 * Ties C++ types to string names in the engine's type registry: first an enum with a name for each
 * listed value, then a plain object, then the components. The strings are separate from the C++
 * identifiers, so renaming a class changes nothing for data until its string here is changed too.
 */
#include "src/game/GameTypes.h"

#include "src/game/BaseModeData.h"
#include "src/game/CharacterManager.h"
#include "src/game/DefaultMode.h"
#include "src/game/GameComponents.h"
#include "src/game/GameFinish.h"
#include "src/game/GameManager.h"
#include "src/game/Launcher.h"
#include "src/game/Map.h"
#include "src/game/MapManager.h"
#include "src/game/SpawnPoint.h"
#include "src/game/UITimer.h"
#include "src/game/Waypoint.h"

#include "engine/assets/TypeRegistry.h"

namespace chase {

void RegisterGameTypes()
{
    using engine::TypeRegistry;
    // A value added to GameFinish needs its own pair in this list to be known by name.
    TypeRegistry::RegisterEnum<GameFinish>(
        "GameFinish", {{"TimeUp", GameFinish::TimeUp}, {"Death", GameFinish::Death}, {"Win", GameFinish::Win}});
    TypeRegistry::RegisterObject<BaseModeData>("BaseModeData");
    TypeRegistry::RegisterComponent<GameManager>("GameManager");
    TypeRegistry::RegisterComponent<Launcher>("Launcher");
    TypeRegistry::RegisterComponent<GameComponents>("GameComponents");
    TypeRegistry::RegisterComponent<CharacterManager>("CharacterManager");
    TypeRegistry::RegisterComponent<MapManager>("MapManager");
    TypeRegistry::RegisterComponent<DefaultMode, BaseMode>("DefaultMode");
    TypeRegistry::RegisterComponent<UITimer>("UITimer");
    TypeRegistry::RegisterComponent<Map>("Map");
    TypeRegistry::RegisterComponent<SpawnPoint>("SpawnPoint");
    TypeRegistry::RegisterComponent<Waypoint>("Waypoint");
}

} // namespace chase
