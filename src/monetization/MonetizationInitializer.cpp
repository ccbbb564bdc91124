/*
 * Brings in the advert layer by copying a list of templates some frames after the game has loaded.
 * Creation subscribes to the game-loaded event, whose listener removes itself and starts the
 * routine; a static flag makes later routines end at once.
 */
#include "src/monetization/MonetizationInitializer.h"

#include "src/core/MonetizationEventHandler.h"

#include "engine/assets/FieldList.h"
#include "engine/assets/Template.h"
#include "engine/core/Log.h"
#include "engine/core/StartupHooks.h"
#include "engine/services/Services.h"

namespace chase {

namespace {
using Listener = engine::Callback<void()>;
} // namespace

CHASE_STARTUP_HOOK(MonetizationInitializer::DomainReset);

void MonetizationInitializer::Describe(engine::FieldList<MonetizationInitializer>& fields)
{
    fields.Add("m_ObjectsToSpawn", &MonetizationInitializer::m_ObjectsToSpawn);
}

void MonetizationInitializer::OnCreate()
{
    MonetizationEventHandler::Subscribe(MonetizationEventHandler::GameLoadedEvent,
                                        Listener::Bind<&MonetizationInitializer::OnGameLoaded>(this));
}

void MonetizationInitializer::OnDestroy()
{
    MonetizationEventHandler::Unsubscribe(MonetizationEventHandler::GameLoadedEvent,
                                          Listener::Bind<&MonetizationInitializer::OnGameLoaded>(this));
}

void MonetizationInitializer::OnGameLoaded()
{
    MonetizationEventHandler::Unsubscribe(MonetizationEventHandler::GameLoadedEvent,
                                          Listener::Bind<&MonetizationInitializer::OnGameLoaded>(this));
    StartRoutine(InitializeRoutine());
}

engine::Routine MonetizationInitializer::InitializeRoutine()
{
    if (s_Initialized) {
        co_return;
    }
    // Set before the first wait, so a second routine that begins during the waiting frames already
    // sees it and ends. It also stays set when adverts are disabled.
    s_Initialized = true;
    int frames = 0;
    co_await engine::NextFrame{};
    // With the wait above this makes ten frames: one there, then nine more while frames runs from
    // 1 to 9.
    while (++frames < InitializeSkipFrameCount) {
        co_await engine::NextFrame{};
    }
    if (!engine::Services::AdvertsEnabled()) {
        engine::Log::Info("MonetizationInitializer: this run offers no adverts; the advert layer stays out");
        co_return;
    }
    for (const std::shared_ptr<engine::Template>& objectTemplate : m_ObjectsToSpawn) {
        // A null entry or a failed copy is logged and the loop goes on, so one bad template does
        // not hold back the rest.
        if (objectTemplate == nullptr || objectTemplate->Instantiate() == nullptr) {
            engine::Log::Error("MonetizationInitializer: an advert layer template could not be copied");
        }
    }
}

} // namespace chase
