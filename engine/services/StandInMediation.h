#pragma once

#include "engine/core/Component.h"
#include "engine/services/MediationService.h"

#include <string>
#include <vector>

namespace engine {

class SceneObject;
class StandInMediation;

// How the desktop stand-in answers loads: every load fills, every load fails (to watch the
// retries), or the service never finishes starting, so nothing ever loads.
enum class AdFill { Fill, Fail, Off };

// Advert mediation on the desktop, behaving as a real service does: initialisation completes a
// frame later, a load answers after LoadDelaySeconds, and a show puts up a full-screen house
// advert, clearly labelled as a placeholder, with a close button; the game is paused (time scale
// 0) while it is up. With AutoCloseSeconds above zero the advert closes by itself after that
// long (headless runs have nobody to press the button). Waits count unscaled time, so they run
// on while the advert pauses the game.
//
// Every load, its answer, each show and close is raised on Services::AdActivity.
class StandInMediation : public MediationService {
public:
    StandInMediation() = default;
    StandInMediation(const StandInMediation&) = delete;
    StandInMediation& operator=(const StandInMediation&) = delete;
    ~StandInMediation() override;

    void SetFill(AdFill fill) { m_Fill = fill; }
    AdFill Fill() const { return m_Fill; }
    void SetLoadDelaySeconds(float seconds) { m_LoadDelaySeconds = seconds; }
    void SetAutoCloseSeconds(float seconds) { m_AutoCloseSeconds = seconds; }

    void SetSdkInitializedCallback(Callback<void()> callback) override { m_SdkInitialized = callback; }
    void SetSdkKey(std::string_view sdkKey) override { m_HasSdkKey = !sdkKey.empty(); }
    void InitializeSdk() override;
    void SetDoNotSell(bool doNotSell) override { m_DoNotSell = doNotSell; }
    void SetHasUserConsent(bool hasConsent) override { m_HasUserConsent = hasConsent; }

    void SetInterstitialCallbacks(const InterstitialCallbacks& callbacks) override { m_Interstitial = callbacks; }
    void LoadInterstitial(std::string_view adUnitId) override { Load(Format::Interstitial, adUnitId); }
    bool IsInterstitialReady(std::string_view adUnitId) override { return IsReady(Format::Interstitial, adUnitId); }
    void ShowInterstitial(std::string_view adUnitId) override { Show(Format::Interstitial, adUnitId); }

    void SetRewardedCallbacks(const RewardedCallbacks& callbacks) override { m_Rewarded = callbacks; }
    void LoadRewardedAd(std::string_view adUnitId) override { Load(Format::Rewarded, adUnitId); }
    bool IsRewardedAdReady(std::string_view adUnitId) override { return IsReady(Format::Rewarded, adUnitId); }
    void ShowRewardedAd(std::string_view adUnitId) override { Show(Format::Rewarded, adUnitId); }

    // What the game last told the service.
    bool Initialized() const { return m_Initialized; }
    bool HasSdkKey() const { return m_HasSdkKey; }
    bool DoNotSell() const { return m_DoNotSell; }
    bool HasUserConsent() const { return m_HasUserConsent; }
    int LoadRequests() const { return m_LoadRequests; }
    int ShowCount() const { return m_ShowCount; }

    // An advert is on screen.
    bool IsShowing() const { return m_Showing; }
    // Presses the shown advert's close button.
    void CloseShownAd();

    // Moves the pending answers on; called every frame by the stand-in's own scene object.
    void Tick(float unscaledSeconds);

private:
    enum class Format { Interstitial, Rewarded };
    enum class Pending { SdkInitialized, LoadAnswer, AutoClose };
    struct Timer {
        Pending What;
        Format AdFormat;
        std::string AdUnitId;
        double Due; // on m_Clock
    };
    friend class StandInMediationHost;

    void Load(Format format, std::string_view adUnitId);
    bool IsReady(Format format, std::string_view adUnitId) const;
    void Show(Format format, std::string_view adUnitId);
    void AnswerLoad(Format format, const std::string& adUnitId);
    void Schedule(Pending what, Format format, std::string_view adUnitId, double delay);
    void OpenOverlay(Format format);
    void CloseOverlay();
    std::vector<std::string>& ReadyUnits(Format format);
    const std::vector<std::string>& ReadyUnits(Format format) const;

    AdFill m_Fill = AdFill::Fill;
    float m_LoadDelaySeconds = 0.5f;
    float m_AutoCloseSeconds = 0.0f;
    Callback<void()> m_SdkInitialized;
    InterstitialCallbacks m_Interstitial;
    RewardedCallbacks m_Rewarded;
    std::vector<std::string> m_ReadyInterstitials;
    std::vector<std::string> m_ReadyRewarded;
    std::vector<Timer> m_Timers;
    double m_Clock = 0.0;
    WeakHandle<Component> m_Host;
    WeakHandle<SceneObject> m_Overlay;
    Format m_ShownFormat = Format::Interstitial;
    std::string m_ShownUnit;
    float m_TimeScaleBeforeShow = 1.0f;
    bool m_Showing = false;
    bool m_Initialized = false;
    bool m_HasSdkKey = false;
    bool m_DoNotSell = false;
    bool m_HasUserConsent = false;
    int m_LoadRequests = 0;
    int m_ShowCount = 0;
};

// The stand-in's clock and its overlay's parent: a scene object that survives scene loads.
class StandInMediationHost : public Component {
public:
    StandInMediation* Owner = nullptr;
    void OnCloseClicked();

protected:
    void OnUpdate() override;
};

} // namespace engine
