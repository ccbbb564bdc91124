#pragma once

#include "src/monetization/ConsentRegion.h"

#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/services/AdRecords.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class SceneObject;
class UIButton;
template <typename T>
class FieldList;
} // namespace engine

namespace chase {

// The advert layer: asks users in the European Economic Area for advertising consent once and
// keeps the answer ("CONSENT": 1 declined, 2 accepted), starts the mediation and attribution
// services with it, keeps an interstitial loaded (retrying failed loads after 2, 4, 8 ... 64 s)
// and shows it when the game asks. The game reaches it only through Instance() and
// ShowInterstitial(); the other public entry points are for the scene's own controls.
//
// The consent-region query runs in the background while frames go on (polled every frame, 3 s
// at most); until it answers nothing else of the layer starts. Every failure of it counts as
// inside the EEA, so a user whose region is unknown is asked rather than assumed to agree.
class MonetizationManager : public engine::Component {
public:
    static constexpr int InterstitialDelayFrames = 10;
    // Path of the consent-region document on the configured host.
    static constexpr std::string_view EU_QUERY_PATH = "/getconfig/pubvendors";
    static constexpr std::string_view ConsentKey = "CONSENT";
    static constexpr std::string_view ABKey = "ab";
    static constexpr std::string_view InterstitialReadyEvent = "InterstitialReady";
    // 1 once the player has rated the app (0 or absent before).
    static constexpr std::string_view IsAppRatedKey = "isAppRated";
    // Game time between a rating's press and the popup closing, so the store can come up first.
    static constexpr float RateCloseDelaySeconds = 0.5f;

    static void Describe(engine::FieldList<MonetizationManager>& fields);
    std::string_view TypeName() const override { return "MonetizationManager"; }

    MonetizationManager();

    // The one manager; null when the scene has none.
    static MonetizationManager* Instance();
    // The cached consent-region answer (empty until the query has answered in this process).
    static std::optional<bool> isGDPRCountry() { return s_isGDPRCountry; }
    // The consent-region answer: the cached one; true (inside) while none has come.
    static bool isGDPR() { return s_isGDPRCountry.value_or(true); }
    static void DomainReset();

    // Returns at once; ten frames later shows an interstitial if one is loaded. A request made
    // while an earlier one waits replaces it.
    void ShowInterstitial();

    // Entry points for the scene's controls.
    void ABTestInitialization();
    void OnButtonPressShowInterstitialInitialization();
    void InitializeRewardedAds();
    void ShowRewarded();
    void PopupOpen(engine::SceneObject* window);
    void PopupClose(engine::SceneObject* window);
    void OpenUrl(std::string_view url);
    void ReportEvent(std::string_view message);

    // The rating popup. RateInitialization offers it unless the app was rated already (and wires
    // its close button); each star button calls RateApplication with its number of stars (1 for
    // the first), which fills that many stars and goes on to the store page, whatever the rating.
    void RateInitialization();
    void RateApplication(int rate);
    void AcceptRating();
    // Opens the store page, remembers the rating, and closes the popup half a second later.
    engine::Routine RateMarket();

    // The consent-region address: the configured host and the document's path.
    std::string EU_QUERY_URL() const;
    bool Consent() const { return CONSENT; }
    engine::SceneObject* ConsentPopup() const;
    engine::UIButton* AcceptButton() const;
    engine::UIButton* DeclineButton() const;
    const std::string& InterstitialAdUnit() const { return InterstitialUnitId; }
    int RetryAttemptInterstitial() const { return retryAttemptInterstitial; }
    // A request is waiting out its ten frames.
    bool InterstitialPending() const { return m_ShowInterstitialRoutine.IsRunning(); }
    // Requests made, and requests whose ten frames ran out, since the manager was created.
    int InterstitialRequests() const { return m_InterstitialRequests; }
    int InterstitialsDue() const { return m_InterstitialsDue; }
    // The start-up after the consent is known has begun.
    bool Initializing() const { return m_Initialization.IsValid(); }
    // The store-page address (empty until RateInitialization), the rating popup, its stars and
    // the last rating given (0 while none).
    const std::string& Link() const { return link; }
    engine::SceneObject* RatePopup() const;
    engine::UIButton* RatePopupCloseButton() const;
    std::size_t StarCount() const { return starButtons.size(); }
    engine::UIButton* StarButton(std::size_t index) const;
    int RatedApp() const { return ratedApp; }

protected:
    // Survives scene loads; a second manager destroys its own object and the first stays.
    void OnCreate() override;
    // Starts the consent-region query (or, with an answer cached, GDPRInitialization at once).
    void OnStart() override;
    // Polls the consent-region query until it answers.
    void OnUpdate() override;
    void OnDestroy() override;

private:
    void GDPRInitialization();
    void WirePopupButtons();
    void OnAccept();
    void OnDecline();
    void OnAdvertisingPrivacyPolicy();
    void OnAnalyticsPrivacyPolicy();
    void OnFirstButtonPressed();
    void StartInitialization();
    engine::Routine Initialization();
    void MediationInitialization();
    void OnSdkInitialized();
    void AttributionConnect();
    void InitializeInterstitialAds();
    void LoadInterstitial();
    engine::Routine LoadInterstitialAfter(float seconds);
    engine::Routine ShowInterstitialWithDelay();
    void LoadRewardedAd();
    engine::Routine LoadRewardedAdAfter(float seconds);
    void OnCloseRatePopup();

    void OnInterstitialLoadedEvent(std::string_view adUnitId, const engine::AdInfo& info);
    void OnInterstitialLoadFailedEvent(std::string_view adUnitId, const engine::AdError& error);
    void OnInterstitialDisplayedEvent(std::string_view adUnitId, const engine::AdInfo& info);
    void OnInterstitialAdFailedToDisplayEvent(std::string_view adUnitId, const engine::AdError& error,
                                              const engine::AdInfo& info);
    void OnInterstitialClickedEvent(std::string_view adUnitId, const engine::AdInfo& info);
    void OnInterstitialHiddenEvent(std::string_view adUnitId, const engine::AdInfo& info);
    void OnRewardedAdLoadedEvent(std::string_view adUnitId, const engine::AdInfo& info);
    void OnRewardedAdLoadFailedEvent(std::string_view adUnitId, const engine::AdError& error);
    void OnRewardedAdDisplayedEvent(std::string_view adUnitId, const engine::AdInfo& info);
    void OnRewardedAdFailedToDisplayEvent(std::string_view adUnitId, const engine::AdError& error,
                                          const engine::AdInfo& info);
    void OnRewardedAdClickedEvent(std::string_view adUnitId, const engine::AdInfo& info);
    void OnRewardedAdHiddenEvent(std::string_view adUnitId, const engine::AdInfo& info);
    void OnRewardedAdReceivedRewardEvent(std::string_view adUnitId, const engine::AdReward& reward,
                                         const engine::AdInfo& info);
    void OnRewardedAdRevenuePaidEvent(std::string_view adUnitId, const engine::AdInfo& info);

    // Template data.
    bool CONSENT = false;
    engine::WeakHandle<engine::SceneObject> Popup_GDPR;
    engine::WeakHandle<engine::UIButton> Accept;
    engine::WeakHandle<engine::UIButton> Decline;
    engine::WeakHandle<engine::UIButton> AdvertisingPrivacyPolicyButton;
    engine::WeakHandle<engine::UIButton> AnalyticsPrivacyPolicyButton;
    std::string AdvertisingPrivacyPolicyUrl;
    std::string AnalyticsPrivacyPolicyUrl;
    // Scheme and host of the consent-region service ("https://config.example"); empty: none is
    // asked, and the user counts as inside the EEA.
    std::string EU_QUERY_HOST;
    engine::WeakHandle<engine::UIButton> FirstButton;
    // Percentage (0..100) of new users put in A/B group 1.
    int m_GroupOneShare = 0;

    // Runtime state.
    std::string InterstitialUnitId;
    int retryAttemptInterstitial = 0;
    engine::Routine m_ShowInterstitialRoutine;
    bool pressedFirstButton = true;
    std::string RewardedUnitId;
    int retryAttemptRewarded = 0;
    std::string link;
    engine::WeakHandle<engine::SceneObject> Popup_Rate; // template data
    engine::WeakHandle<engine::UIButton> Close_Popup_Rate; // template data
    std::vector<engine::WeakHandle<engine::UIButton>> starButtons; // template data, first star first
    int ratedApp = 0;

    ConsentRegionQuery m_ConsentQuery;
    bool m_WaitingForRegion = false;
    engine::Routine m_Initialization;
    int m_InterstitialRequests = 0;
    int m_InterstitialsDue = 0;

    static inline std::optional<bool> s_isGDPRCountry;
};

} // namespace chase
