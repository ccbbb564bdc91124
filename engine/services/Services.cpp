#include "engine/services/Services.h"

#include "engine/core/StartupHooks.h"
#include "engine/services/StandInAnalytics.h"
#include "engine/services/StandInAttribution.h"
#include "engine/services/StandInMediation.h"

#include <memory>

namespace engine {

namespace {

struct Bound {
    std::unique_ptr<StandInMediation> MediationStandIn = std::make_unique<StandInMediation>();
    std::unique_ptr<StandInAttribution> AttributionStandIn = std::make_unique<StandInAttribution>();
    std::unique_ptr<StandInAnalytics> AnalyticsStandIn = std::make_unique<StandInAnalytics>();
    MediationService* Mediation = nullptr;
    AttributionService* Attribution = nullptr;
    AnalyticsService* Analytics = nullptr;
    Notification<std::string_view, std::string_view> AdActivity;
    bool AdvertsEnabled = false;
};

Bound& State()
{
    // Built on the first call, so it does not depend on the order in which static objects of other
    // files are initialised.
    static Bound bound;
    return bound;
}

} // namespace

CHASE_STARTUP_HOOK(Services::Reset);

MediationService& Services::Mediation()
{
    Bound& state = State();
    return state.Mediation != nullptr ? *state.Mediation : *state.MediationStandIn;
}

AttributionService& Services::Attribution()
{
    Bound& state = State();
    return state.Attribution != nullptr ? *state.Attribution : *state.AttributionStandIn;
}

AnalyticsService& Services::Analytics()
{
    Bound& state = State();
    return state.Analytics != nullptr ? *state.Analytics : *state.AnalyticsStandIn;
}

// Only the pointer is kept: the caller must keep the service alive until another one, or null, is
// bound in its place.
void Services::BindMediation(MediationService* service) { State().Mediation = service; }
void Services::BindAttribution(AttributionService* service) { State().Attribution = service; }
void Services::BindAnalytics(AnalyticsService* service) { State().Analytics = service; }

StandInMediation& Services::MediationStandIn() { return *State().MediationStandIn; }
StandInAttribution& Services::AttributionStandIn() { return *State().AttributionStandIn; }
StandInAnalytics& Services::AnalyticsStandIn() { return *State().AnalyticsStandIn; }

Notification<std::string_view, std::string_view>& Services::AdActivity() { return State().AdActivity; }

bool Services::AdvertsEnabled() { return State().AdvertsEnabled; }
void Services::SetAdvertsEnabled(bool enabled) { State().AdvertsEnabled = enabled; }

void Services::Reset()
{
    Bound& state = State();
    state.AdvertsEnabled = false;
    state.MediationStandIn = std::make_unique<StandInMediation>();
    state.AttributionStandIn = std::make_unique<StandInAttribution>();
    state.AnalyticsStandIn = std::make_unique<StandInAnalytics>();
    state.Mediation = nullptr;
    state.Attribution = nullptr;
    state.Analytics = nullptr;
    state.AdActivity.RemoveAllListeners();
}

} // namespace engine
