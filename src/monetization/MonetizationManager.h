#pragma once

#include "engine/core/Component.h"
#include "engine/core/Routine.h"

namespace chase {

// The advert manager as the game sees it: the one instance, when the advert layer has put one
// in the scene, and its interstitial request. The game never creates it; callers test Instance()
// for null first, and play goes on the same without it.
//
// ShowInterstitial returns at once and shows an interstitial ten frames later if one is loaded;
// a request made while an earlier one is still waiting replaces it, so only the later one shows.
// Loading and showing belong to the mediation service, which is not wired in yet: until it is,
// no interstitial is ever loaded and a due request shows nothing.
class MonetizationManager : public engine::Component {
public:
    static constexpr int InterstitialDelayFrames = 10;

    // The one manager; null when the scene has none.
    static MonetizationManager* Instance();

    void ShowInterstitial();
    // A request is waiting out its ten frames.
    bool InterstitialPending() const { return m_InterstitialPending; }
    // Requests made, and requests whose ten frames ran out, since the manager was created.
    int InterstitialRequests() const { return m_InterstitialRequests; }
    int InterstitialsDue() const { return m_InterstitialsDue; }

protected:
    // Survives scene loads; a second manager destroys its own object and the first stays.
    void OnCreate() override;
    void OnDestroy() override;

private:
    engine::Routine ShowInterstitialWithDelay();

    engine::Routine m_ShowInterstitialRoutine;
    bool m_InterstitialPending = false;
    int m_InterstitialRequests = 0;
    int m_InterstitialsDue = 0;
};

} // namespace chase
