/*
 * Counts finished matches through the OnMatchEnded event and, at each multiple of
 * m_GamesPerPrompt, asks the MonetizationManager to offer the rating popup.
 */
#include "src/monetization/RatePrompt.h"

#include "src/core/EventHandler.h"
#include "src/game/Events.h"
#include "src/monetization/MonetizationManager.h"

#include "engine/assets/FieldList.h"

namespace chase {

using engine::Callback;

void RatePrompt::Describe(engine::FieldList<RatePrompt>& fields)
{
    fields.Add("m_GamesPerPrompt", &RatePrompt::m_GamesPerPrompt);
}

void RatePrompt::OnCreate()
{
    EventHandler::Subscribe(Events::OnMatchEnded, Callback<void()>::Bind<&RatePrompt::OnMatchEnded>(this));
}

void RatePrompt::OnDestroy()
{
    EventHandler::Unsubscribe(Events::OnMatchEnded, Callback<void()>::Bind<&RatePrompt::OnMatchEnded>(this));
}

void RatePrompt::OnMatchEnded()
{
    ++m_GamesEnded;
    // With 3 games per prompt, counts 3, 6 and 9 get past this test; a setting below 1 turns the
    // prompt off and keeps the modulo from dividing by zero.
    if (m_GamesPerPrompt < 1 || m_GamesEnded % m_GamesPerPrompt != 0) {
        return;
    }
    if (MonetizationManager* manager = MonetizationManager::Instance()) {
        manager->RateInitialization();
    }
}

} // namespace chase
