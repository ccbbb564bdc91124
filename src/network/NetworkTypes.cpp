/*
 * Ties each network component class to the name that templates and scenes use for it; renaming a
 * string here breaks data that uses the old one.
 */
#include "src/network/NetworkTypes.h"

#include "src/network/NetworkCharacter.h"
#include "src/network/NetworkManager.h"
#include "src/network/NetworkPhysicsObject.h"

#include "engine/assets/TypeRegistry.h"

namespace chase {

void RegisterNetworkTypes()
{
    using engine::TypeRegistry;
    TypeRegistry::RegisterComponent<NetworkManager>("NetworkManager");
    TypeRegistry::RegisterComponent<NetworkCharacter>("NetworkCharacter");
    TypeRegistry::RegisterComponent<NetworkPhysicsObject>("NetworkPhysicsObject");
}

} // namespace chase
