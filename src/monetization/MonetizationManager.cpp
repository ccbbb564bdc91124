#include "src/monetization/MonetizationManager.h"

#include "engine/core/SceneObject.h"

namespace chase {

namespace {
engine::WeakHandle<MonetizationManager> s_Instance;
} // namespace

MonetizationManager* MonetizationManager::Instance() { return s_Instance.Get(); }

void MonetizationManager::OnCreate()
{
    GetSceneObject().SetSurvivesSceneLoads(true);
    if (s_Instance.Get() != nullptr && s_Instance.Get() != this) {
        engine::SceneObject::Destroy(&GetSceneObject());
        return;
    }
    s_Instance = this;
}

void MonetizationManager::OnDestroy()
{
    if (s_Instance.Get() == this) {
        s_Instance = nullptr;
    }
}

void MonetizationManager::ShowInterstitial()
{
    ++m_InterstitialRequests;
    StopRoutine(m_ShowInterstitialRoutine);
    m_ShowInterstitialRoutine = StartRoutine(ShowInterstitialWithDelay());
}

engine::Routine MonetizationManager::ShowInterstitialWithDelay()
{
    m_InterstitialPending = true;
    for (int frame = 0; frame < InterstitialDelayFrames; ++frame) {
        co_await engine::NextFrame{};
    }
    m_InterstitialPending = false;
    ++m_InterstitialsDue;
    // Here the mediation service is asked whether an interstitial is loaded, and shows it.
}

} // namespace chase
