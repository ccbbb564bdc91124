#include "src/monetization/MonetizationTypes.h"

#include "src/monetization/MonetizationInitializer.h"
#include "src/monetization/MonetizationManager.h"
#include "src/monetization/keys.h"

#include "engine/assets/TypeRegistry.h"

namespace chase {

void RegisterMonetizationTypes()
{
    engine::TypeRegistry::RegisterComponent<MonetizationInitializer>("MonetizationInitializer");
    engine::TypeRegistry::RegisterComponent<keys>("keys");
    engine::TypeRegistry::RegisterComponent<MonetizationManager>("MonetizationManager");
}

} // namespace chase
