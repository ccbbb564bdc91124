/*
 * Runs consent, adverts, the rating popup and the A/B test from one registered manager that
 * survives scene loads. Start-up is a chain: OnStart finds out the region, GDPRInitialization uses
 * a saved answer or shows the popup, and StartInitialization runs a routine that saves the choice,
 * then starts mediation and attribution. When the mediation service reports that it is
 * initialised, it is told the consent and the first interstitial is requested. Rating, the A/B
 * test and rewarded adverts have entry points of their own outside that chain.
 */
#include "src/monetization/MonetizationManager.h"

#include "src/monetization/StorePage.h"
#include "src/monetization/keys.h"

#include "engine/assets/FieldList.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/core/StartupHooks.h"
#include "engine/core/Transform.h"
#include "engine/platform/Browser.h"
#include "engine/services/AnalyticsService.h"
#include "engine/services/AttributionService.h"
#include "engine/services/MediationService.h"
#include "engine/services/Services.h"
#include "engine/settings/SettingsStore.h"
#include "engine/ui/UIButton.h"

#include <algorithm>
#include <cmath>

namespace chase {

namespace {

using engine::Callback;
using engine::MediationService;

// A weak handle: it names the registered manager without owning it.
engine::WeakHandle<MonetizationManager> s_Instance;

void ReportActivity(std::string_view what, std::string_view adUnitId)
{
    engine::Services::AdActivity().Invoke(what, adUnitId);
}

// 2^min(6, attempt) seconds: 2, 4, 8, 16, 32, then 64 for good.
float RetryDelay(int attempt) { return std::ldexp(1.0f, std::min(6, attempt)); }

} // namespace

CHASE_STARTUP_HOOK(MonetizationManager::DomainReset);

void MonetizationManager::Describe(engine::FieldList<MonetizationManager>& fields)
{
    fields.Add("CONSENT", &MonetizationManager::CONSENT);
    fields.Add("Popup_GDPR", &MonetizationManager::Popup_GDPR);
    fields.Add("Accept", &MonetizationManager::Accept);
    fields.Add("Decline", &MonetizationManager::Decline);
    fields.Add("AdvertisingPrivacyPolicyButton", &MonetizationManager::AdvertisingPrivacyPolicyButton);
    fields.Add("AnalyticsPrivacyPolicyButton", &MonetizationManager::AnalyticsPrivacyPolicyButton);
    fields.Add("AdvertisingPrivacyPolicyUrl", &MonetizationManager::AdvertisingPrivacyPolicyUrl);
    fields.Add("AnalyticsPrivacyPolicyUrl", &MonetizationManager::AnalyticsPrivacyPolicyUrl);
    fields.Add("EU_QUERY_HOST", &MonetizationManager::EU_QUERY_HOST);
    fields.Add("FirstButton", &MonetizationManager::FirstButton);
    fields.Add("m_GroupOneShare", &MonetizationManager::m_GroupOneShare);
    fields.Add("Popup_Rate", &MonetizationManager::Popup_Rate);
    fields.Add("Close_Popup_Rate", &MonetizationManager::Close_Popup_Rate);
    fields.Add("starButtons", &MonetizationManager::starButtons);
}

MonetizationManager::MonetizationManager() = default;

MonetizationManager* MonetizationManager::Instance() { return s_Instance.Get(); }

// Clears both statics, so a new start neither finds an old manager nor reuses an earlier region
// answer.
void MonetizationManager::DomainReset()
{
    s_Instance = nullptr;
    s_isGDPRCountry.reset();
}

// Trailing slashes are stripped from the host before the path is appended, so a host written with
// or without them gives the same address. An empty host gives an empty address, which
// ConsentRegionQuery settles as inside the EEA without a request.
std::string MonetizationManager::EU_QUERY_URL() const
{
    if (EU_QUERY_HOST.empty()) {
        return {};
    }
    std::string url = EU_QUERY_HOST;
    while (!url.empty() && url.back() == '/') {
        url.pop_back();
    }
    return url.append(EU_QUERY_PATH);
}

engine::SceneObject* MonetizationManager::ConsentPopup() const { return Popup_GDPR.Get(); }
engine::UIButton* MonetizationManager::AcceptButton() const { return Accept.Get(); }
engine::UIButton* MonetizationManager::DeclineButton() const { return Decline.Get(); }
engine::SceneObject* MonetizationManager::RatePopup() const { return Popup_Rate.Get(); }
engine::UIButton* MonetizationManager::RatePopupCloseButton() const { return Close_Popup_Rate.Get(); }

// An index past the last star gives null instead of reading outside the list.
engine::UIButton* MonetizationManager::StarButton(std::size_t index) const
{
    return index < starButtons.size() ? starButtons[index].Get() : nullptr;
}

// --- Lifecycle ---

void MonetizationManager::OnCreate()
{
    GetSceneObject().SetSurvivesSceneLoads(true);
    // The first manager stays registered; a later one destroys its own scene object and leaves the
    // handle alone.
    if (s_Instance.Get() != nullptr && s_Instance.Get() != this) {
        engine::SceneObject::Destroy(&GetSceneObject());
        return;
    }
    s_Instance = this;
}

void MonetizationManager::OnDestroy()
{
    // Only the registered manager clears the handle, since a refused duplicate also passes through
    // here and must not unregister the one in use.
    if (s_Instance.Get() == this) {
        s_Instance = nullptr;
    }
}

void MonetizationManager::OnStart()
{
    // Keeps a refused duplicate from starting a second consent query, should its start step still
    // run.
    if (s_Instance.Get() != this) {
        return;
    }
    // Copied here rather than on construction: the key holder of the same template reads its
    // file in its creation step, which runs after every constructor of the template.
    InterstitialUnitId = keys::AndroidInterstitialUnitId;
    // Both ids must be set before start-up goes on, because the load and show calls pass them to
    // the mediation service.
    RewardedUnitId = keys::AndroidRewardedUnitId;
    // Tests whether an answer exists, not what it is: a stored false takes this branch too. The
    // answer is static, so a manager created later in the same process skips the query.
    if (s_isGDPRCountry) {
        GDPRInitialization();
        return;
    }
    m_WaitingForRegion = true;
    m_ConsentQuery.Start(EU_QUERY_URL());
    // Polled at once, so an answer settled inside Start, as for an empty address, is acted on in
    // this step and not a frame later.
    OnUpdate();
}

void MonetizationManager::OnUpdate()
{
    if (!m_WaitingForRegion) {
        return;
    }
    const std::optional<bool> answer = m_ConsentQuery.Poll();
    if (!answer) {
        return;
    }
    // Cleared before going on, so one query leads to one GDPRInitialization and later updates
    // return at the top.
    m_WaitingForRegion = false;
    s_isGDPRCountry = *answer;
    GDPRInitialization();
}

// --- Consent ---

void MonetizationManager::GDPRInitialization()
{
    if (isGDPR()) {
        // 0 means no answer was saved, 1 declined and 2 accepted, as Initialization writes them. A
        // stored 2 sets CONSENT to true and starts the services without the popup; with 0 the
        // start-up waits until Accept or Decline is pressed.
        const int stored = engine::SettingsStore::GetInt(ConsentKey, 0);
        if (stored == 1 || stored == 2) {
            CONSENT = stored == 2;
            StartInitialization();
        } else if (engine::SceneObject* popup = Popup_GDPR.Get()) {
            popup->SetActive(true);
        } else {
            engine::Log::Warning("MonetizationManager: the consent popup (Popup_GDPR) is missing; no consent is asked");
        }
    } else {
        // Outside the EEA nobody is asked: CONSENT keeps the value it already has, which the
        // template data can set, and Initialization saves that value.
        StartInitialization();
    }
    // Runs on each path, so the buttons are wired even when the popup was not shown.
    WirePopupButtons();
}

void MonetizationManager::WirePopupButtons()
{
    // A missing button is skipped, so a popup that lacks one of the policy buttons still gets the
    // others wired.
    const auto wire = [](engine::UIButton* button, Callback<void()> action) {
        if (button != nullptr) {
            button->OnClick.RemoveListener(action); // wired once, however often this runs
            button->OnClick.AddListener(action);
        }
    };
    wire(Accept.Get(), Callback<void()>::Bind<&MonetizationManager::OnAccept>(this));
    wire(Decline.Get(), Callback<void()>::Bind<&MonetizationManager::OnDecline>(this));
    wire(AdvertisingPrivacyPolicyButton.Get(),
         Callback<void()>::Bind<&MonetizationManager::OnAdvertisingPrivacyPolicy>(this));
    wire(AnalyticsPrivacyPolicyButton.Get(),
         Callback<void()>::Bind<&MonetizationManager::OnAnalyticsPrivacyPolicy>(this));
}

void MonetizationManager::OnAccept()
{
    // Set before StartInitialization, because the routine reads CONSENT when it saves the choice,
    // and OnSdkInitialized reads it again for the mediation service.
    CONSENT = true;
    StartInitialization();
    PopupClose(Popup_GDPR.Get());
}

void MonetizationManager::OnDecline()
{
    CONSENT = false;
    StartInitialization();
    PopupClose(Popup_GDPR.Get());
}

void MonetizationManager::OnAdvertisingPrivacyPolicy() { OpenUrl(AdvertisingPrivacyPolicyUrl); }
void MonetizationManager::OnAnalyticsPrivacyPolicy() { OpenUrl(AnalyticsPrivacyPolicyUrl); }

// --- Start-up of the services ---

void MonetizationManager::StartInitialization()
{
    // One start-up per process: a second answer (a double press) changes nothing more.
    if (m_Initialization.IsValid()) {
        return;
    }
    m_Initialization = StartRoutine(Initialization());
}

engine::Routine MonetizationManager::Initialization()
{
    engine::Log::Info("INITIALIZATION");
    // Saved before the first wait, so the answer is kept even if the game closes before the
    // services start. Writing 1 or 2 leaves 0 free to mean that no answer was given.
    engine::SettingsStore::SetInt(ConsentKey, CONSENT ? 2 : 1);
    // The waits spread the work over frames: mediation starts two frames after the choice is
    // saved, and attribution one frame after that.
    co_await engine::NextFrame{};
    co_await engine::NextFrame{};
    MediationInitialization();
    co_await engine::NextFrame{};
    AttributionConnect();
    co_await engine::NextFrame{};
}

void MonetizationManager::MediationInitialization()
{
    MediationService& mediation = engine::Services::Mediation();
    // Registered before InitializeSdk, so the completion is heard even if it is reported during
    // that call.
    mediation.SetSdkInitializedCallback(Callback<void()>::Bind<&MonetizationManager::OnSdkInitialized>(this));
    mediation.SetSdkKey(keys::MediationSdkKey);
    mediation.InitializeSdk();
}

void MonetizationManager::OnSdkInitialized()
{
    MediationService& mediation = engine::Services::Mediation();
    // Both privacy flags go in before InitializeInterstitialAds makes the first load, so that
    // request is already made under them. The do-not-sell flag is on whatever the user answered,
    // while the consent flag follows CONSENT.
    mediation.SetDoNotSell(true);
    mediation.SetHasUserConsent(CONSENT);
    engine::Log::Info("MonetizationManager: the mediation service is initialised");
    InitializeInterstitialAds();
}

void MonetizationManager::AttributionConnect()
{
    engine::AttributionClient& attribution = engine::Services::Attribution().GetInstance(keys::AttributionApiKey);
    // The store type is set before Connect, so that it is in place when the connection is made.
    attribution.SetAppStoreType(engine::AppStoreType::GooglePlay);
    attribution.Connect();
}

// --- Interstitials ---

void MonetizationManager::InitializeInterstitialAds()
{
    using M = MonetizationManager;
    MediationService::InterstitialCallbacks callbacks;
    callbacks.Loaded = MediationService::AdCallback::Bind<&M::OnInterstitialLoadedEvent>(this);
    callbacks.LoadFailed = MediationService::AdErrorCallback::Bind<&M::OnInterstitialLoadFailedEvent>(this);
    callbacks.Displayed = MediationService::AdCallback::Bind<&M::OnInterstitialDisplayedEvent>(this);
    callbacks.Clicked = MediationService::AdCallback::Bind<&M::OnInterstitialClickedEvent>(this);
    callbacks.Hidden = MediationService::AdCallback::Bind<&M::OnInterstitialHiddenEvent>(this);
    callbacks.DisplayFailed =
        MediationService::AdDisplayErrorCallback::Bind<&M::OnInterstitialAdFailedToDisplayEvent>(this);
    // The callbacks go in before the first load; otherwise its failure could pass unheard and no
    // retry would be scheduled.
    engine::Services::Mediation().SetInterstitialCallbacks(callbacks);
    LoadInterstitial();
}

void MonetizationManager::LoadInterstitial() { engine::Services::Mediation().LoadInterstitial(InterstitialUnitId); }

engine::Routine MonetizationManager::LoadInterstitialAfter(float seconds)
{
    co_await engine::WaitSeconds{seconds};
    LoadInterstitial();
}

void MonetizationManager::OnInterstitialLoadedEvent(std::string_view, const engine::AdInfo&)
{
    // A success ends the back-off, so the next failure waits 2 seconds again.
    retryAttemptInterstitial = 0;
}

void MonetizationManager::OnInterstitialLoadFailedEvent(std::string_view, const engine::AdError&)
{
    // Counted before the delay is computed, so the first failure waits 2 seconds and not 1; the
    // third in a row waits 8.
    ++retryAttemptInterstitial;
    StartRoutine(LoadInterstitialAfter(RetryDelay(retryAttemptInterstitial)));
}

void MonetizationManager::OnInterstitialDisplayedEvent(std::string_view, const engine::AdInfo&) {}
void MonetizationManager::OnInterstitialClickedEvent(std::string_view, const engine::AdInfo&) {}
// A closed interstitial has been used up, so the next one is loaded right away to be ready for a
// later request.
void MonetizationManager::OnInterstitialHiddenEvent(std::string_view, const engine::AdInfo&) { LoadInterstitial(); }

void MonetizationManager::OnInterstitialAdFailedToDisplayEvent(std::string_view, const engine::AdError&,
                                                               const engine::AdInfo&)
{
    // Loads a replacement at once, without the growing delay; that delay and its counter belong to
    // failed loads.
    LoadInterstitial();
}

void MonetizationManager::ShowInterstitial()
{
    // Counts each request, while m_InterstitialsDue counts only delays that ran to their end:
    // three calls in quick succession add 3 here and 1 there.
    ++m_InterstitialRequests;
    ReportActivity("request", InterstitialUnitId);
    // A new request replaces a pending one and starts the delay again, so a burst of calls leads
    // to one attempt to show an advert, timed from the last call.
    if (m_ShowInterstitialRoutine.IsValid()) {
        StopRoutine(m_ShowInterstitialRoutine);
        m_ShowInterstitialRoutine = {};
    }
    m_ShowInterstitialRoutine = StartRoutine(ShowInterstitialWithDelay());
}

engine::Routine MonetizationManager::ShowInterstitialWithDelay()
{
    int counter = 0;
    co_await engine::NextFrame{};
    // With the wait above, InterstitialDelayFrames frames pass in all. For a value of 3, counter
    // values 1 and 2 each wait once more and 3 ends the loop.
    while (++counter < InterstitialDelayFrames) {
        co_await engine::NextFrame{};
    }
    ++m_InterstitialsDue;
    engine::Log::Info("ShowInterstitial");
    MediationService& mediation = engine::Services::Mediation();
    // If no advert is loaded by now the request is dropped, not queued; the count and the log line
    // above are made either way.
    if (mediation.IsInterstitialReady(InterstitialUnitId)) {
        engine::Log::Info("Showing");
        ReportEvent(InterstitialReadyEvent);
        mediation.ShowInterstitial(InterstitialUnitId);
    }
    // Forgets the finished routine, so the next ShowInterstitial does not try to stop it.
    m_ShowInterstitialRoutine = {};
}

void MonetizationManager::OnButtonPressShowInterstitialInitialization()
{
    if (engine::UIButton* button = FirstButton.Get()) {
        button->OnClick.AddListener(Callback<void()>::Bind<&MonetizationManager::OnFirstButtonPressed>(this));
    }
}

void MonetizationManager::OnFirstButtonPressed()
{
    // The flag lets one press through: that press requests an interstitial and clears it, and
    // further presses do nothing while it stays false.
    if (pressedFirstButton) {
        ShowInterstitial();
        pressedFirstButton = false;
    }
}

// --- Rewarded adverts ---

void MonetizationManager::InitializeRewardedAds()
{
    using M = MonetizationManager;
    MediationService::RewardedCallbacks callbacks;
    callbacks.Loaded = MediationService::AdCallback::Bind<&M::OnRewardedAdLoadedEvent>(this);
    callbacks.LoadFailed = MediationService::AdErrorCallback::Bind<&M::OnRewardedAdLoadFailedEvent>(this);
    callbacks.Displayed = MediationService::AdCallback::Bind<&M::OnRewardedAdDisplayedEvent>(this);
    callbacks.Clicked = MediationService::AdCallback::Bind<&M::OnRewardedAdClickedEvent>(this);
    callbacks.RevenuePaid = MediationService::AdCallback::Bind<&M::OnRewardedAdRevenuePaidEvent>(this);
    callbacks.Hidden = MediationService::AdCallback::Bind<&M::OnRewardedAdHiddenEvent>(this);
    callbacks.DisplayFailed = MediationService::AdDisplayErrorCallback::Bind<&M::OnRewardedAdFailedToDisplayEvent>(this);
    callbacks.ReceivedReward = MediationService::AdRewardCallback::Bind<&M::OnRewardedAdReceivedRewardEvent>(this);
    // As with the interstitials, the callbacks are in place before the first load, so that a
    // failed load can schedule its retry.
    engine::Services::Mediation().SetRewardedCallbacks(callbacks);
    LoadRewardedAd();
}

void MonetizationManager::LoadRewardedAd() { engine::Services::Mediation().LoadRewardedAd(RewardedUnitId); }

engine::Routine MonetizationManager::LoadRewardedAdAfter(float seconds)
{
    co_await engine::WaitSeconds{seconds};
    LoadRewardedAd();
}

void MonetizationManager::ShowRewarded()
{
    MediationService& mediation = engine::Services::Mediation();
    // Shows only an advert that is already loaded; otherwise the call does nothing, and the caller
    // gets no result to tell the two cases apart.
    if (mediation.IsRewardedAdReady(RewardedUnitId)) {
        mediation.ShowRewardedAd(RewardedUnitId);
    }
}

void MonetizationManager::OnRewardedAdLoadedEvent(std::string_view, const engine::AdInfo&) { retryAttemptRewarded = 0; }

void MonetizationManager::OnRewardedAdLoadFailedEvent(std::string_view, const engine::AdError&)
{
    // Rewarded adverts keep a retry count of their own, so their failures do not lengthen the
    // interstitial delay, though both follow the same doubling.
    ++retryAttemptRewarded;
    StartRoutine(LoadRewardedAdAfter(RetryDelay(retryAttemptRewarded)));
}

void MonetizationManager::OnRewardedAdDisplayedEvent(std::string_view, const engine::AdInfo&) {}
void MonetizationManager::OnRewardedAdClickedEvent(std::string_view, const engine::AdInfo&) {}
void MonetizationManager::OnRewardedAdHiddenEvent(std::string_view, const engine::AdInfo&) { LoadRewardedAd(); }
void MonetizationManager::OnRewardedAdFailedToDisplayEvent(std::string_view, const engine::AdError&,
                                                           const engine::AdInfo&)
{
    LoadRewardedAd();
}
void MonetizationManager::OnRewardedAdReceivedRewardEvent(std::string_view, const engine::AdReward&,
                                                          const engine::AdInfo&)
{
}
void MonetizationManager::OnRewardedAdRevenuePaidEvent(std::string_view, const engine::AdInfo&) {}

// --- Rating ---

void MonetizationManager::RateInitialization()
{
    // RateMarket opens and logs this address, so RateInitialization has to run before a rating is
    // given.
    link = StorePageAddress();
    // RateMarket writes the 1 when it sends the user to the store page, so it records the visit
    // and not that a rating was left there.
    const bool rated = engine::SettingsStore::GetInt(IsAppRatedKey, 0) == 1;
    if (rated) {
        PopupClose(Popup_Rate.Get());
    } else {
        ratedApp = 0;
        PopupOpen(Popup_Rate.Get());
    }
    engine::Log::Info("isAppRated {}", rated ? "True" : "False");
    if (engine::UIButton* close = Close_Popup_Rate.Get()) {
        const auto listener = Callback<void()>::Bind<&MonetizationManager::OnCloseRatePopup>(this);
        close->OnClick.RemoveListener(listener); // one listener, however often the popup is offered
        close->OnClick.AddListener(listener);
    }
}

void MonetizationManager::OnCloseRatePopup() { PopupClose(Popup_Rate.Get()); }

void MonetizationManager::RateApplication(int rate)
{
    // rate is a number of stars, not an index, so the size itself is allowed: with five buttons 0
    // to 5 pass, while 6 is refused and leaves ratedApp and the stars as they were.
    if (rate < 0 || static_cast<std::size_t>(rate) > starButtons.size()) {
        engine::Log::Error("MonetizationManager: a rating of {} stars, but the popup has {}", rate, starButtons.size());
        return;
    }
    ratedApp = rate;
    // The first `rate` stars show their filled look (every child of the button), the rest hide it.
    for (std::size_t i = 0; i < starButtons.size(); ++i) {
        engine::UIButton* star = starButtons[i].Get();
        if (star == nullptr) {
            continue;
        }
        const engine::Transform& transform = star->GetTransform();
        for (int child = 0; child < transform.ChildCount(); ++child) {
            // With a rate of 3, the children of stars 0, 1 and 2 are switched on and those of the
            // later stars off, so a lower rating also clears stars filled before.
            transform.GetChild(child)->GetSceneObject().SetActive(i < static_cast<std::size_t>(rate));
        }
    }
    AcceptRating();
}

void MonetizationManager::AcceptRating() { StartRoutine(RateMarket()); }

engine::Routine MonetizationManager::RateMarket()
{
    OpenUrl(link);
    // Saved before the wait, so the popup is not offered again even if the game is closed while
    // the store page is open.
    engine::SettingsStore::SetInt(IsAppRatedKey, 1);
    engine::Log::Info("{}", link);
    // The popup stays up with its chosen stars for this time. If the user closes it sooner, the
    // call below only hides it again.
    co_await engine::WaitSeconds{RateCloseDelaySeconds};
    PopupClose(Popup_Rate.Get());
}

// --- A/B test, popups, addresses, analytics ---

void MonetizationManager::ABTestInitialization()
{
    // 0 means no group was drawn yet; a stored 1 or 2 ends the call here, so a player keeps the
    // same group in later runs and the event is not sent again.
    if (engine::SettingsStore::GetInt(ABKey, 0) != 0) {
        return;
    }
    // Draws below the share fall in group one: with a share of 30, a draw of 29 gives group 1 and
    // a draw of 30 gives group 2.
    const bool groupOne = engine::Random::Range(0, 100) < m_GroupOneShare;
    engine::SettingsStore::SetInt(ABKey, groupOne ? 1 : 2);
    const std::string_view message = groupOne ? "ab 1" : "ab 2";
    // With no manager registered the event is left out, but the group is already saved and is
    // still logged.
    if (MonetizationManager* instance = Instance()) {
        instance->ReportEvent(message);
    }
    engine::Log::Info("{}", message);
}

void MonetizationManager::PopupOpen(engine::SceneObject* window)
{
    // A popup that is not set on the template arrives here as null and is ignored, so callers can
    // pass the handle's result unchecked.
    if (window != nullptr) {
        window->SetActive(true);
    }
}

void MonetizationManager::PopupClose(engine::SceneObject* window)
{
    if (window != nullptr) {
        window->SetActive(false);
    }
}

void MonetizationManager::OpenUrl(std::string_view url) { engine::Browser::Open(url); }

void MonetizationManager::ReportEvent(std::string_view message) { engine::Services::Analytics().ReportEvent(message); }

} // namespace chase
