#include "src/monetization/MonetizationTypes.h"

#include "src/monetization/MonetizationInitializer.h"

#include "engine/assets/TypeRegistry.h"

namespace chase {

void RegisterMonetizationTypes()
{
    engine::TypeRegistry::RegisterComponent<MonetizationInitializer>("MonetizationInitializer");
}

} // namespace chase
