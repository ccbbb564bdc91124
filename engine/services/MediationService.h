#pragma once

#include "engine/core/Callback.h"
#include "engine/services/AdRecords.h"

#include <string_view>

namespace engine {

// The advertising-mediation service: the operations the advert layer uses and nothing more, so
// that a platform build can bind a real service behind it. Callbacks arrive on the main thread,
// each with the ad unit id they concern.
//
// Call order: SetSdkInitializedCallback, SetSdkKey, InitializeSdk; once the initialised callback
// has come, the privacy flags and the ad formats.
class MediationService {
public:
    using AdCallback = Callback<void(std::string_view, const AdInfo&)>;
    using AdErrorCallback = Callback<void(std::string_view, const AdError&)>;
    using AdDisplayErrorCallback = Callback<void(std::string_view, const AdError&, const AdInfo&)>;
    using AdRewardCallback = Callback<void(std::string_view, const AdReward&, const AdInfo&)>;

    struct InterstitialCallbacks {
        AdCallback Loaded;
        AdErrorCallback LoadFailed;
        AdCallback Displayed;
        AdCallback Clicked;
        AdCallback Hidden;
        AdDisplayErrorCallback DisplayFailed;
    };
    struct RewardedCallbacks {
        AdCallback Loaded;
        AdErrorCallback LoadFailed;
        AdCallback Displayed;
        AdCallback Clicked;
        AdCallback RevenuePaid;
        AdCallback Hidden;
        AdDisplayErrorCallback DisplayFailed;
        AdRewardCallback ReceivedReward;
    };

    virtual ~MediationService() = default;

    // Called once, after InitializeSdk, when the service is ready.
    virtual void SetSdkInitializedCallback(Callback<void()> callback) = 0;
    virtual void SetSdkKey(std::string_view sdkKey) = 0;
    virtual void InitializeSdk() = 0;
    virtual void SetDoNotSell(bool doNotSell) = 0;
    virtual void SetHasUserConsent(bool hasConsent) = 0;

    virtual void SetInterstitialCallbacks(const InterstitialCallbacks& callbacks) = 0;
    // Either Loaded or LoadFailed follows.
    virtual void LoadInterstitial(std::string_view adUnitId) = 0;
    virtual bool IsInterstitialReady(std::string_view adUnitId) = 0;
    // Either Hidden (after Displayed) or DisplayFailed follows.
    virtual void ShowInterstitial(std::string_view adUnitId) = 0;

    virtual void SetRewardedCallbacks(const RewardedCallbacks& callbacks) = 0;
    virtual void LoadRewardedAd(std::string_view adUnitId) = 0;
    virtual bool IsRewardedAdReady(std::string_view adUnitId) = 0;
    virtual void ShowRewardedAd(std::string_view adUnitId) = 0;
};

} // namespace engine
