/*
 * Makes the object pool component known to the type registry under the name "ObjectPool".
 */
#include "src/core/CoreTypes.h"

#include "src/core/ObjectPool.h"

#include "engine/assets/TypeRegistry.h"

namespace chase {

void RegisterCoreTypes() { engine::TypeRegistry::RegisterComponent<ObjectPool>("ObjectPool"); }

} // namespace chase
