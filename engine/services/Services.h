#pragma once

#include "engine/core/Notification.h"

#include <string_view>

namespace engine {

class AnalyticsService;
class AttributionService;
class MediationService;
class StandInAnalytics;
class StandInAttribution;
class StandInMediation;

// Where the game finds the outside services. A platform build binds its own implementations;
// otherwise, and after a bind with null, the desktop stand-ins answer.
class Services {
public:
    Services() = delete;

    static MediationService& Mediation();
    static AttributionService& Attribution();
    static AnalyticsService& Analytics();

    // Null restores the stand-in of that service.
    static void BindMediation(MediationService* service);
    static void BindAttribution(AttributionService* service);
    static void BindAnalytics(AnalyticsService* service);

    // The desktop stand-ins themselves, to configure them.
    static StandInMediation& MediationStandIn();
    static StandInAttribution& AttributionStandIn();
    static StandInAnalytics& AnalyticsStandIn();

    // Every advert request, load, show and close, as (what happened, ad unit id): what the
    // headless trace records. Raised by the advert layer (requests) and the mediation stand-in.
    static Notification<std::string_view, std::string_view>& AdActivity();

    // Whether this run offers adverts at all: the application turns them on once it has set the
    // services up; tests and tools that open the game's scenes directly leave them off, and the
    // advert layer then stays out of the scene.
    static bool AdvertsEnabled();
    static void SetAdvertsEnabled(bool enabled);

    // Start-up reset: adverts off, fresh stand-ins, nothing bound, no activity listeners.
    static void Reset();
};

} // namespace engine
