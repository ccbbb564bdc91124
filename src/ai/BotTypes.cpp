/*
 * Makes the types that bot data refers to known by name, in three groups run one after another by
 * a single entry point: navigation, path following and behaviour-tree tasks. The first two groups
 * fill the engine's type registry, the last its task registry. The strings are the lookup keys, so
 * renaming a C++ class leaves data working as long as its string stays.
 */
#include "src/ai/BotTypes.h"

#include "src/abilities/Ability.h"
#include "src/ai/AIManager.h"
#include "src/ai/FindTarget.h"
#include "src/ai/Flee.h"
#include "src/ai/IsAlive.h"
#include "src/ai/IsPlayerAlive.h"
#include "src/ai/MoveTo.h"
#include "src/ai/MoveToSpawnPosition.h"
#include "src/ai/NavMeshAgentMovement.h"
#include "src/ai/NavMeshSurface.h"
#include "src/ai/NpcAgent.h"
#include "src/ai/PathfindingMovement.h"

#include "engine/assets/TypeRegistry.h"
#include "engine/behavior/PatrolTask.h"
#include "engine/behavior/TaskRegistry.h"
#include "engine/navigation/NavMeshAgent.h"

namespace chase {

namespace {

void RegisterNavigationTypes()
{
    using engine::OffMeshLinkType;
    using engine::TypeRegistry;
    // Each string is paired explicitly with its enumerator, so the text does not depend on the
    // enumerators' order or numeric values.
    TypeRegistry::RegisterEnum<OffMeshLinkType>("OffMeshLinkType", {{"Manual", OffMeshLinkType::Manual},
                                                                    {"DropDown", OffMeshLinkType::DropDown},
                                                                    {"JumpAcross", OffMeshLinkType::JumpAcross}});
    TypeRegistry::RegisterComponent<engine::NavMeshAgent>("NavMeshAgent");
    TypeRegistry::RegisterComponent<NavMeshSurface>("NavMeshSurface");
}

void RegisterPathfindingTypes()
{
    using engine::TypeRegistry;
    using Mode = NavMeshAgentMovement::RotationOverrideMode;
    TypeRegistry::RegisterEnum<Mode>(
        "RotationOverrideMode",
        {{"NoOverride", Mode::NoOverride}, {"NavMesh", Mode::NavMesh}, {"Character", Mode::Character}});
    // An ability is registered as an object, with PathfindingMovement and Ability listed after it,
    // whereas the agent and manager below go in as components.
    TypeRegistry::RegisterObject<NavMeshAgentMovement, PathfindingMovement, Ability>("NavMeshAgentMovement");
    TypeRegistry::RegisterComponent<NpcAgent>("NpcAgent");
    TypeRegistry::RegisterComponent<AIManager>("AIManager");
}

void RegisterTasks()
{
    using engine::TaskRegistry;
    // The engine registers its own movement tasks first; the lines after it add the game's.
    engine::RegisterMovementTasks();
    TaskRegistry::Register<FindTarget>("FindTarget");
    TaskRegistry::Register<MoveTo>("MoveTo");
    TaskRegistry::Register<Flee>("Flee");
    TaskRegistry::Register<MoveToSpawnPosition>("MoveToSpawnPosition");
    TaskRegistry::Register<IsPlayerAlive>("IsPlayerAlive");
    TaskRegistry::Register<IsAlive>("IsAlive");
}

} // namespace

void RegisterBotTypes()
{
    RegisterNavigationTypes();
    RegisterPathfindingTypes();
    RegisterTasks();
}

} // namespace chase
