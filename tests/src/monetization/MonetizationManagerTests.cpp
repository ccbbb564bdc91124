// The advert layer on its own template, with a scripted mediation service: consent kept and
// asked once, the start-up order, the load retries and the delayed show.
#include "app/chase/ChaseTypes.h"
#include "src/monetization/MonetizationManager.h"
#include "src/monetization/keys.h"

#include "engine/assets/Assets.h"
#include "engine/assets/Template.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/platform/Browser.h"
#include "engine/services/Services.h"
#include "engine/services/StandInAnalytics.h"
#include "engine/services/StandInAttribution.h"
#include "engine/services/StandInMediation.h"
#include "engine/settings/SettingsStore.h"
#include "engine/ui/UIButton.h"
#include "support/RuntimeFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using chase::MonetizationManager;
using engine::SettingsStore;

// A mediation service that records every call and answers only when the test says so.
class ScriptedMediation : public engine::MediationService {
public:
    // Callbacks are only stored. The tests call them by hand in the service's place, and
    // StartServices takes a bound Initialized as the sign that the layer has begun its start-up.
    void SetSdkInitializedCallback(engine::Callback<void()> callback) override { Initialized = callback; }
    // The set-up calls go into one list as text, so a test can check their order as well as their
    // arguments.
    void SetSdkKey(std::string_view key) override { Calls.push_back("key " + std::string(key)); }
    void InitializeSdk() override { Calls.push_back("initialize"); }
    void SetDoNotSell(bool value) override { Calls.push_back(value ? "do-not-sell true" : "do-not-sell false"); }
    void SetHasUserConsent(bool value) override { Calls.push_back(value ? "consent true" : "consent false"); }
    void SetInterstitialCallbacks(const InterstitialCallbacks& callbacks) override { Interstitial = callbacks; }
    // Game time, not wall time, so the retry delays can be measured over frames that run faster
    // than real time.
    void LoadInterstitial(std::string_view) override { LoadTimes.push_back(engine::Time::GameTimeExact()); }
    // Counts each question, also when the answer is no, which lets a test tell an attempt that
    // found nothing from no attempt.
    bool IsInterstitialReady(std::string_view) override { ++ReadyQueries; return Ready; }
    void ShowInterstitial(std::string_view) override { ShowFrames.push_back(engine::Time::FrameCount()); }
    // The rewarded half does nothing and is never ready; these tests script interstitials only.
    void SetRewardedCallbacks(const RewardedCallbacks&) override {}
    void LoadRewardedAd(std::string_view) override {}
    bool IsRewardedAdReady(std::string_view) override { return false; }
    void ShowRewardedAd(std::string_view) override {}

    engine::Callback<void()> Initialized;
    InterstitialCallbacks Interstitial;
    std::vector<std::string> Calls;
    std::vector<double> LoadTimes;
    std::vector<std::int64_t> ShowFrames;
    int ReadyQueries = 0;
    bool Ready = false;
};

class AdvertLayerTest : public chase::testing::RuntimeTest {
protected:
    AdvertLayerTest()
    {
        chase::RegisterChaseTypes();
        SettingsStore::Close(); // settings in memory, fresh for each test
        // Services is given the address of a member, so the binding has to be taken back before
        // this fixture is gone.
        engine::Services::BindMediation(&m_Mediation);
        engine::Browser::SetHandler(engine::Callback<void(std::string_view)>::Bind<&AdvertLayerTest::Opened>(this));
    }
    ~AdvertLayerTest() override
    {
        // The layer is destroyed while the scripted service is still bound, and the binding is
        // dropped after that. The members die only after this body, so m_Mediation outlives both
        // steps.
        m_Runtime.GetWorld().DestroyAll();
        engine::Services::BindMediation(nullptr);
    }
    void Opened(std::string_view url) { m_Opened.emplace_back(url); }

    // The game's own advert layer template; its consent query has no host, so the region is
    // unknown (inside the EEA) unless a test caches an answer first.
    MonetizationManager& CreateLayer()
    {
        const auto layer = engine::Assets::LoadTemplate("Templates/Monetization/AdvertLayer");
        EXPECT_TRUE(layer != nullptr && layer->IsValid());
        layer->Instantiate();
        // Consent is looked up during this frame, so the popup is already shown or hidden when the
        // caller gets the manager. A test that needs a stored setting must write it before
        // CreateLayer.
        m_Runtime.RunFrame();
        MonetizationManager* manager = MonetizationManager::Instance();
        EXPECT_NE(manager, nullptr);
        return *manager;
    }
    // Runs frames until the mediation service has been started and has answered.
    void StartServices()
    {
        // Waits at most five frames for the layer to register its callback, then plays the service
        // and reports it ready. A failed assertion leaves only this helper, not the test that
        // called it.
        for (int frame = 0; frame < 5 && !m_Mediation.Initialized.IsBound(); ++frame) {
            m_Runtime.RunFrame();
        }
        ASSERT_TRUE(m_Mediation.Initialized.IsBound());
        m_Mediation.Initialized();
    }

    engine::LogCapture m_Log;
    ScriptedMediation m_Mediation;
    std::vector<std::string> m_Opened;
};

TEST_F(AdvertLayerTest, AReturningUserWhoDeclinedIsNotAskedAgain)
{
    // 1 is the stored form of a refusal and 2 that of consent; with either one present the popup
    // stays closed.
    SettingsStore::SetInt("CONSENT", 1);
    MonetizationManager& manager = CreateLayer();
    EXPECT_FALSE(manager.ConsentPopup()->ActiveSelf());
    StartServices();
    // The order is part of the check: the key comes before the initialization, and the two privacy
    // flags follow once the service has answered. A refusal sets them in opposite directions,
    // do-not-sell to true and consent to false.
    EXPECT_THAT(m_Mediation.Calls, testing::ElementsAre("key desktop-stand-in", "initialize", "do-not-sell true",
                                                        "consent false"));
    EXPECT_EQ(SettingsStore::GetInt("CONSENT"), 1) << "written again as declined";
    m_Runtime.RunFrames(2);
    EXPECT_EQ(engine::Services::AttributionStandIn().ConnectCount(), 1);
    ASSERT_EQ(m_Mediation.LoadTimes.size(), 1u) << "the first interstitial loads once the service is up";
}

TEST_F(AdvertLayerTest, AnUnknownRegionAsksOnceAndKeepsTheAnswer)
{
    MonetizationManager& manager = CreateLayer();
    ASSERT_TRUE(manager.ConsentPopup()->ActiveSelf()) << "the region could not be placed: ask";
    // Several frames pass without a click, to show that waiting alone does not start the service.
    m_Runtime.RunFrames(5);
    EXPECT_TRUE(m_Mediation.Calls.empty()) << "nothing starts before the answer";

    // The privacy policies open in the browser; the popup stays.
    engine::Transform& window = *manager.ConsentPopup()->GetTransform().Find("Window");
    window.Find("AdvertisingPrivacyPolicy")->GetSceneObject().GetComponent<engine::UIButton>()->Click();
    window.Find("AnalyticsPrivacyPolicy")->GetSceneObject().GetComponent<engine::UIButton>()->Click();
    EXPECT_EQ(m_Opened.size(), 2u);
    EXPECT_TRUE(manager.ConsentPopup()->ActiveSelf());

    // The click closes the popup and stores 2 at once, with no frame in between; only then can
    // StartServices find a bound callback.
    manager.AcceptButton()->Click();
    EXPECT_FALSE(manager.ConsentPopup()->ActiveSelf());
    EXPECT_EQ(SettingsStore::GetInt("CONSENT"), 2);
    StartServices();
    EXPECT_THAT(m_Mediation.Calls, testing::Contains("consent true"));
}

TEST_F(AdvertLayerTest, AFailedRegionQueryIsCachedAsInsideForTheProcess)
{
    MonetizationManager& manager = CreateLayer();
    ASSERT_TRUE(manager.ConsentPopup()->ActiveSelf());
    // The layer is destroyed before the check, so the answer must be held statically and not in
    // the manager.
    m_Runtime.GetWorld().DestroyAll();
    m_Runtime.RunFrame();
    ASSERT_EQ(MonetizationManager::isGDPRCountry(), std::optional<bool>(true)) << "failures cache inside";
}

TEST_F(AdvertLayerTest, FailedLoadsRetryAfter2_4_8AndASuccessResetsTheDelay)
{
    SettingsStore::SetInt("CONSENT", 2);
    CreateLayer();
    StartServices();
    ASSERT_EQ(m_Mediation.LoadTimes.size(), 1u);
    // Reports a failed load and runs frames until the next load is recorded, then returns the game
    // time between the two. The cap of 70 * 60 frames is 70 s at 60 frames a second. If no load
    // comes, the last recorded time is not later than the failure, so the result is zero or less
    // and the comparison fails.
    const auto failThenWaitForLoad = [&] {
        const double failedAt = engine::Time::GameTimeExact();
        const std::size_t loads = m_Mediation.LoadTimes.size();
        m_Mediation.Interstitial.LoadFailed("unit", engine::AdError{204, "no fill"});
        for (int frame = 0; frame < 70 * 60 && m_Mediation.LoadTimes.size() == loads; ++frame) {
            m_Runtime.RunFrame();
        }
        return m_Mediation.LoadTimes.back() - failedAt;
    };
    // The delay doubles with each failure in a row: 2, 4, 8 s. The tolerance of 0.02 s is a little
    // more than one frame at 60 Hz, since a retry can only happen on a frame.
    EXPECT_NEAR(failThenWaitForLoad(), 2.0, 0.02);
    EXPECT_NEAR(failThenWaitForLoad(), 4.0, 0.02);
    EXPECT_NEAR(failThenWaitForLoad(), 8.0, 0.02);
    // After a success the next failure waits 2 s again, where a fourth one in a row would have
    // waited 16.
    m_Mediation.Interstitial.Loaded("unit", engine::AdInfo{});
    EXPECT_NEAR(failThenWaitForLoad(), 2.0, 0.02);
    // A shown advert, once closed or failed to show, is replaced at once.
    const std::size_t loads = m_Mediation.LoadTimes.size();
    m_Mediation.Interstitial.Hidden("unit", engine::AdInfo{});
    m_Mediation.Interstitial.DisplayFailed("unit", engine::AdError{}, engine::AdInfo{});
    // No frame has run since the two callbacks, so both loads must have been issued inside them,
    // without a delay.
    EXPECT_EQ(m_Mediation.LoadTimes.size(), loads + 2);
}

TEST_F(AdvertLayerTest, ARequestReplacedWithinTenFramesShowsOnceTenFramesAfterTheLast)
{
    SettingsStore::SetInt("CONSENT", 2);
    MonetizationManager& manager = CreateLayer();
    StartServices();
    m_Mediation.Ready = true;
    manager.ShowInterstitial();
    m_Runtime.RunFrames(3);
    // With the first request in frame F, this one comes in F + 3 and the show in F + 13. A first
    // request still alive would have asked the service in F + 10 and made ReadyQueries 2.
    manager.ShowInterstitial();
    const std::int64_t second = engine::Time::FrameCount();
    m_Runtime.RunFrames(30);
    EXPECT_EQ(m_Mediation.ReadyQueries, 1) << "one attempt";
    EXPECT_THAT(m_Mediation.ShowFrames, testing::ElementsAre(second + 10));
    EXPECT_THAT(engine::Services::AnalyticsStandIn().Reported(), testing::ElementsAre("InterstitialReady"));

    // Nothing loaded: the attempt shows and reports nothing.
    m_Mediation.Ready = false;
    manager.ShowInterstitial();
    // Twelve frames outlast the wait of ten, so the attempt has been made: the query count rises
    // to 2 while the shows stay at 1.
    m_Runtime.RunFrames(12);
    EXPECT_EQ(m_Mediation.ReadyQueries, 2);
    EXPECT_EQ(m_Mediation.ShowFrames.size(), 1u);
    EXPECT_EQ(engine::Services::AnalyticsStandIn().Reported().size(), 1u);
}

TEST_F(AdvertLayerTest, TheABGroupIsDrawnAndStoredOnce)
{
    MonetizationManager& manager = CreateLayer();
    manager.ABTestInitialization();
    EXPECT_EQ(SettingsStore::GetInt("ab"), 2) << "a share of 0 puts everyone in group 2";
    // The stored group stops a second draw, and the single "ab 2" below shows that it is not
    // reported again either.
    manager.ABTestInitialization();
    EXPECT_THAT(engine::Services::AnalyticsStandIn().Reported(), testing::ElementsAre("ab 2"));
    // With a share of 0 a new draw would give 2, so a group that stays 1 was read from the
    // settings and not drawn.
    SettingsStore::SetInt("ab", 1);
    manager.ABTestInitialization();
    EXPECT_EQ(SettingsStore::GetInt("ab"), 1);
}

TEST_F(AdvertLayerTest, ASecondLayerDestroysItselfAndTheFirstStays)
{
    MonetizationManager& first = CreateLayer();
    engine::Assets::LoadTemplate("Templates/Monetization/AdvertLayer")->Instantiate();
    // The second copy needs frames to run before it has removed itself.
    m_Runtime.RunFrames(2);
    EXPECT_EQ(MonetizationManager::Instance(), &first);
    // The keys component sits on the same object as the manager, so this also shows that the
    // second copy did not take over as the keys instance.
    EXPECT_EQ(chase::keys::Instance()->GetSceneObject().GetComponent<MonetizationManager>(), &first);
}

// The desktop stand-in as the layer uses it: fill shows a placeholder that pauses the game until
// it closes; fail makes the layer retry.
TEST_F(AdvertLayerTest, TheStandInFillsShowsAndCloses)
{
    // With no service bound, Services falls back to its own StandInMediation, which this test
    // drives in place of the scripted one.
    engine::Services::BindMediation(nullptr);
    engine::StandInMediation& standIn = engine::Services::MediationStandIn();
    standIn.SetLoadDelaySeconds(0.1f);
    std::vector<std::string> activity;
    // A listener is bound to an object and a method, so this small struct carries the pointer to
    // the list. It keeps the name of each event and drops the second argument.
    struct Recorder {
        std::vector<std::string>* Lines;
        void On(std::string_view what, std::string_view) { Lines->emplace_back(what); }
    } recorder{&activity};
    engine::Services::AdActivity().AddListener(
        engine::Notification<std::string_view, std::string_view>::Listener::Bind<&Recorder::On>(&recorder));

    SettingsStore::SetInt("CONSENT", 2);
    MonetizationManager& manager = CreateLayer();
    // At 60 frames a second the 0.1 s load takes about 6 frames; 20 leave room for the start-up
    // before it.
    m_Runtime.RunFrames(20);
    ASSERT_TRUE(standIn.IsInterstitialReady(manager.InterstitialAdUnit()));
    EXPECT_TRUE(standIn.HasUserConsent());
    manager.ShowInterstitial();
    // Ten frames of delay and one more for the show itself.
    m_Runtime.RunFrames(11);
    EXPECT_TRUE(standIn.IsShowing());
    EXPECT_EQ(engine::Time::TimeScale(), 0.0f) << "the game waits while the advert is up";
    standIn.CloseShownAd();
    EXPECT_EQ(engine::Time::TimeScale(), 1.0f);
    m_Runtime.RunFrames(20);
    // The first load and loaded come from the start-up, the next three events from the advert
    // shown, and the last pair from its replacement, which closing it requested.
    EXPECT_THAT(activity, testing::ElementsAre("load", "loaded", "request", "show", "close", "load", "loaded"));

    // The replacement is already loaded, so the next show still succeeds. Closing that advert asks
    // for another, and this is the load that fails.
    standIn.SetFill(engine::AdFill::Fail);
    standIn.CloseShownAd();
    manager.ShowInterstitial();
    m_Runtime.RunFrames(11);
    standIn.CloseShownAd();
    // Half a second is enough for the 0.1 s load to fail but shorter than the 2 s before the
    // retry, so the counter is still at 1.
    m_Runtime.RunFrames(30);
    EXPECT_EQ(manager.RetryAttemptInterstitial(), 1);
}

} // namespace
