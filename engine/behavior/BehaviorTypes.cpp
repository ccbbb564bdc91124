/*
 * Registers BehaviorTree with TypeRegistry under the name "BehaviorTree", the string that data
 * must use.
 */
#include "engine/behavior/BehaviorTypes.h"

#include "engine/assets/TypeRegistry.h"
#include "engine/behavior/BehaviorTree.h"

namespace engine {

void RegisterBehaviorTypes() { TypeRegistry::RegisterComponent<BehaviorTree>("BehaviorTree"); }

} // namespace engine
