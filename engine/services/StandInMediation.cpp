/*
 * Plays the part of an advert service with timers and a placeholder screen. Start-up and loads do
 * not answer at once: Schedule queues a timer, the host component's OnUpdate passes the frame's
 * time to Tick, and Tick runs what has fallen due, which reaches the game through its callbacks. A
 * filled load makes its ad unit ready, Show uses that up and stops game time, and CloseShownAd
 * takes the advert down and reports the end. One advert can be up at a time, whatever its format.
 */
#include "engine/services/StandInMediation.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/services/Services.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIPanel.h"
#include "engine/ui/UIRect.h"
#include "engine/ui/UIText.h"

#include <algorithm>

namespace engine {

namespace {

void Report(std::string_view what, std::string_view adUnitId) { Services::AdActivity().Invoke(what, adUnitId); }

AdInfo Info(std::string_view adUnitId) { return AdInfo{std::string(adUnitId), "Desktop stand-in"}; }

// Drawn over every other UI root, the advert layer's own popups (order 10) included.
constexpr int AdvertSortOrder = 100;

UIRect* AddRect(SceneObject& object, Vector2 anchorMin, Vector2 anchorMax, Vector2 position, Vector2 size)
{
    auto* rect = object.AddComponent<UIRect>();
    rect->SetAnchorMin(anchorMin);
    rect->SetAnchorMax(anchorMax);
    rect->SetPivot({0.5f, 0.5f});
    rect->SetAnchoredPosition(position);
    rect->SetSizeDelta(size);
    return rect;
}

} // namespace

StandInMediation::~StandInMediation()
{
    if (auto* host = static_cast<StandInMediationHost*>(m_Host.Get())) {
        host->Owner = nullptr;
    }
}

void StandInMediation::InitializeSdk()
{
    if (m_Fill == AdFill::Off) {
        Log::Info("Mediation: the desktop stand-in is off; it never finishes starting");
        return;
    }
    // Zero delay makes the answer due at the next Tick, so the callback never runs inside
    // InitializeSdk. The format and the empty ad unit go unused for this kind of timer.
    Schedule(Pending::SdkInitialized, Format::Interstitial, {}, 0.0);
}

void StandInMediation::Load(Format format, std::string_view adUnitId)
{
    ++m_LoadRequests;
    Report(format == Format::Interstitial ? "load" : "load rewarded", adUnitId);
    Schedule(Pending::LoadAnswer, format, adUnitId, m_LoadDelaySeconds);
}

std::vector<std::string>& StandInMediation::ReadyUnits(Format format)
{
    return format == Format::Interstitial ? m_ReadyInterstitials : m_ReadyRewarded;
}

const std::vector<std::string>& StandInMediation::ReadyUnits(Format format) const
{
    return format == Format::Interstitial ? m_ReadyInterstitials : m_ReadyRewarded;
}

// While an advert is up nothing is ready, in either format, even a unit that has been loaded; it
// counts again once the advert closes.
bool StandInMediation::IsReady(Format format, std::string_view adUnitId) const
{
    const auto& ready = ReadyUnits(format);
    return !m_Showing && std::find(ready.begin(), ready.end(), adUnitId) != ready.end();
}

// The fill setting is read when the answer falls due, not when the load was requested, so a change
// during the delay decides the outcome. Off does not hold back loads already waiting: they fail,
// as with Fail.
void StandInMediation::AnswerLoad(Format format, const std::string& adUnitId)
{
    const bool interstitial = format == Format::Interstitial;
    if (m_Fill == AdFill::Fill) {
        auto& ready = ReadyUnits(format);
        // Two loads of the same unit leave one ready entry, good for one show, though each load
        // gets its own Loaded callback.
        if (std::find(ready.begin(), ready.end(), adUnitId) == ready.end()) {
            ready.push_back(adUnitId);
        }
        Report(interstitial ? "loaded" : "loaded rewarded", adUnitId);
        const auto& loaded = interstitial ? m_Interstitial.Loaded : m_Rewarded.Loaded;
        if (loaded.IsBound()) {
            loaded(adUnitId, Info(adUnitId));
        }
        return;
    }
    Report(interstitial ? "load failed" : "load failed rewarded", adUnitId);
    const AdError error{204, "no fill (the desktop stand-in is set to fail)"};
    const auto& failed = interstitial ? m_Interstitial.LoadFailed : m_Rewarded.LoadFailed;
    if (failed.IsBound()) {
        failed(adUnitId, error);
    }
}

void StandInMediation::Show(Format format, std::string_view adUnitId)
{
    const bool interstitial = format == Format::Interstitial;
    if (!IsReady(format, adUnitId)) {
        const AdError error{-1, m_Showing ? "another advert is on screen" : "no advert is loaded"};
        const auto& failed = interstitial ? m_Interstitial.DisplayFailed : m_Rewarded.DisplayFailed;
        if (failed.IsBound()) {
            failed(adUnitId, error, Info(adUnitId));
        }
        return;
    }
    // Showing uses the load up, so the unit must be loaded again before its next show. The find
    // cannot miss, as IsReady has just found the unit in the same list.
    auto& ready = ReadyUnits(format);
    ready.erase(std::find(ready.begin(), ready.end(), adUnitId));
    ++m_ShowCount;
    m_Showing = true;
    m_ShownFormat = format;
    m_ShownUnit.assign(adUnitId);
    m_TimeScaleBeforeShow = Time::TimeScale();
    Time::SetTimeScale(0.0f);
    OpenOverlay(format);
    Report(interstitial ? "show" : "show rewarded", adUnitId);
    const auto& displayed = interstitial ? m_Interstitial.Displayed : m_Rewarded.Displayed;
    if (displayed.IsBound()) {
        displayed(adUnitId, Info(adUnitId));
    }
    if (m_AutoCloseSeconds > 0.0f) {
        Schedule(Pending::AutoClose, format, adUnitId, m_AutoCloseSeconds);
    }
}

void StandInMediation::CloseShownAd()
{
    if (!m_Showing) {
        return;
    }
    // Cleared first, so that a second close does nothing and a callback below may already show the
    // next advert.
    m_Showing = false;
    CloseOverlay();
    // A pause the player asked for while the advert was up stays.
    if (Time::TimeScale() == 0.0f) {
        Time::SetTimeScale(m_TimeScaleBeforeShow);
    }
    // Taken into locals, the unit and the format both, because a callback that shows another
    // advert overwrites m_ShownUnit and m_ShownFormat.
    const std::string unit = std::move(m_ShownUnit);
    const bool interstitial = m_ShownFormat == Format::Interstitial;
    Report(interstitial ? "close" : "close rewarded", unit);
    // The reward goes out before Hidden, so the game already has it when it hears that the advert
    // is gone.
    if (!interstitial && m_Rewarded.ReceivedReward.IsBound()) {
        m_Rewarded.ReceivedReward(unit, AdReward{"stand-in reward", 1}, Info(unit));
    }
    const auto& hidden = interstitial ? m_Interstitial.Hidden : m_Rewarded.Hidden;
    if (hidden.IsBound()) {
        hidden(unit, Info(unit));
    }
}

void StandInMediation::Schedule(Pending what, Format format, std::string_view adUnitId, double delay)
{
    // The host is made on the first request, and made again if it has been destroyed since, as
    // m_Host is a weak handle. Its updates drive the clock that the timers wait for.
    if (m_Host.Get() == nullptr) {
        SceneObject* object = SceneObject::Create("[Services] Mediation stand-in");
        object->SetSurvivesSceneLoads(true);
        AddRect(*object, {0, 0}, {1, 1}, {0, 0}, {0, 0})->SetSortOrder(AdvertSortOrder);
        auto* host = object->AddComponent<StandInMediationHost>();
        host->Owner = this;
        m_Host = host;
    }
    // With m_Clock at 2.0 and a delay of 0.5 the timer falls due at 2.5.
    m_Timers.push_back(Timer{what, format, std::string(adUnitId), m_Clock + delay});
}

void StandInMediation::Tick(float unscaledSeconds)
{
    m_Clock += unscaledSeconds;
    // Answers may schedule more (a failed load's retry comes through the game, not here), so
    // take the due ones out before running them.
    std::vector<Timer> due;
    // Timers due in the same Tick run in the order they were scheduled, not by due time: one set
    // for 2.5 runs before a later one set for 2.3. A callback that schedules with no delay waits
    // for the next Tick.
    for (auto it = m_Timers.begin(); it != m_Timers.end();) {
        if (it->Due <= m_Clock) {
            due.push_back(std::move(*it));
            it = m_Timers.erase(it);
        } else {
            ++it;
        }
    }
    for (const Timer& timer : due) {
        switch (timer.What) {
        case Pending::SdkInitialized:
            // Calling InitializeSdk twice queues two timers; the flag lets just the first reach
            // the game.
            if (!m_Initialized) {
                m_Initialized = true;
                if (m_SdkInitialized.IsBound()) {
                    m_SdkInitialized();
                }
            }
            break;
        case Pending::LoadAnswer:
            AnswerLoad(timer.AdFormat, timer.AdUnitId);
            break;
        case Pending::AutoClose:
            if (m_Showing && m_ShownUnit == timer.AdUnitId) {
                CloseShownAd();
            }
            break;
        }
    }
}

void StandInMediation::OpenOverlay(Format format)
{
    auto* host = static_cast<StandInMediationHost*>(m_Host.Get());
    if (host == nullptr) {
        return;
    }
    SceneObject* overlay = SceneObject::Create("[Services] Advert placeholder", &host->GetTransform());
    AddRect(*overlay, {0, 0}, {1, 1}, {0, 0}, {0, 0});
    overlay->AddComponent<UIPanel>()->SetColor(Color(0.08f, 0.09f, 0.12f, 1.0f));

    SceneObject* title = SceneObject::Create("Title", &overlay->GetTransform());
    AddRect(*title, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 120}, {1600, 160});
    auto* titleText = title->AddComponent<UIText>();
    titleText->SetText(format == Format::Interstitial ? "Advert placeholder" : "Rewarded advert placeholder");
    titleText->SetFontSize(110);

    SceneObject* note = SceneObject::Create("Note", &overlay->GetTransform());
    AddRect(*note, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -10}, {1600, 80});
    note->AddComponent<UIText>()->SetText("Desktop stand-in for the advert service: no real advert is shown");

    SceneObject* close = SceneObject::Create("Close", &overlay->GetTransform());
    AddRect(*close, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -170}, {360, 110});
    auto* button = close->AddComponent<UIButton>();
    button->SetLabel("Close");
    button->OnClick.AddListener(Callback<void()>::Bind<&StandInMediationHost::OnCloseClicked>(host));
    m_Overlay = overlay;
}

void StandInMediation::CloseOverlay()
{
    if (SceneObject* overlay = m_Overlay.Get()) {
        SceneObject::Destroy(overlay);
    }
    m_Overlay = nullptr;
}

void StandInMediationHost::OnUpdate()
{
    if (Owner != nullptr) {
        Owner->Tick(Time::UnscaledDeltaTime());
    }
}

void StandInMediationHost::OnCloseClicked()
{
    if (Owner != nullptr) {
        Owner->CloseShownAd();
    }
}

} // namespace engine
