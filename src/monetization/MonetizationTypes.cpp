/*
 * Ties six component classes to the string names the engine's type registry files them under, in
 * one function that keeps no state of its own.
 */
#include "src/monetization/MonetizationTypes.h"

#include "src/monetization/MonetizationInitializer.h"
#include "src/monetization/MonetizationManager.h"
#include "src/monetization/RatePrompt.h"
#include "src/monetization/RateStarButton.h"
#include "src/monetization/Share_Heart.h"
#include "src/monetization/keys.h"

#include "engine/assets/TypeRegistry.h"

namespace chase {

void RegisterMonetizationTypes()
{
    engine::TypeRegistry::RegisterComponent<MonetizationInitializer>("MonetizationInitializer");
    engine::TypeRegistry::RegisterComponent<keys>("keys");
    // For MonetizationManager, RateStarButton and RatePrompt the string repeats what TypeName()
    // returns, so a rename has to change both.
    engine::TypeRegistry::RegisterComponent<MonetizationManager>("MonetizationManager");
    engine::TypeRegistry::RegisterComponent<RateStarButton>("RateStarButton");
    engine::TypeRegistry::RegisterComponent<RatePrompt>("RatePrompt");
    engine::TypeRegistry::RegisterComponent<Share_Heart>("Share_Heart");
}

} // namespace chase
