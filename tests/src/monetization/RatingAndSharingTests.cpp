// The rating popup of the advert layer and the menu's heart and share buttons, on the game's own
// templates, with the browser and the share sheet replaced by recorders.
#include "app/chase/ChaseTypes.h"
#include "src/monetization/MonetizationManager.h"
#include "src/monetization/Share_Heart.h"
#include "src/monetization/StorePage.h"

#include "engine/assets/Assets.h"
#include "engine/assets/Template.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/platform/AppInfo.h"
#include "engine/platform/Browser.h"
#include "engine/platform/Share.h"
#include "engine/services/Services.h"
#include "engine/services/StandInMediation.h"
#include "engine/settings/SettingsStore.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UISystem.h"
#include "engine/ui/UIText.h"
#include "support/RuntimeFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using chase::MonetizationManager;
using chase::Share_Heart;
using engine::LogLevel;
using engine::SettingsStore;

// Presses the buttons of the rating popup and of the menu's social panel and checks what comes
// out: opened addresses, share requests, stored settings, log lines and which objects are active.
// The fixture's constructor installs two handlers that append to m_Opened and m_Shared, and a test
// then builds its scene with CreateLayer or CreateMenu before it clicks anything. The world and
// the settings are shared state, so a test that builds a second scene first destroys the old
// objects and runs a frame. Requests are kept here as owned strings, so they can be compared after
// the handler has returned.
struct SharedRequest {
    std::string Subject;
    std::string Text;
    std::string ChooserTitle;
};

class RatingTest : public chase::testing::RuntimeTest {
protected:
    RatingTest()
    {
        chase::RegisterChaseTypes();
        SettingsStore::Close(); // settings in memory, fresh for each test
        // Both handlers are bound to this fixture object, so each test's presses land in its own
        // recorders and start from empty lists.
        engine::Browser::SetHandler(engine::Callback<void(std::string_view)>::Bind<&RatingTest::Opened>(this));
        engine::Share::SetHandler(
            engine::Callback<engine::ShareOutcome(const engine::Share::Request&)>::Bind<&RatingTest::Shared>(this));
    }
    // The body runs before any member or the base fixture is destroyed, so the scene's objects go
    // while the runtime, the log capture and the recorders still exist.
    ~RatingTest() override { m_Runtime.GetWorld().DestroyAll(); }

    void Opened(std::string_view url) { m_Opened.emplace_back(url); }
    // The return value is what the pressed button gets back during the click, so a test that wants
    // another outcome must set m_ShareOutcome before pressing.
    engine::ShareOutcome Shared(const engine::Share::Request& request)
    {
        m_Shared.push_back({std::string(request.Subject), std::string(request.Text), std::string(request.ChooserTitle)});
        return m_ShareOutcome;
    }

    // Checks with EXPECT because a gtest ASSERT cannot be used in a function that returns a value.
    // The reference lasts only until the world's objects are destroyed.
    MonetizationManager& CreateLayer()
    {
        const auto layer = engine::Assets::LoadTemplate("Templates/Monetization/AdvertLayer");
        EXPECT_TRUE(layer != nullptr && layer->IsValid());
        layer->Instantiate();
        m_Runtime.RunFrame();
        MonetizationManager* manager = MonetizationManager::Instance();
        EXPECT_NE(manager, nullptr);
        return *manager;
    }

    // The menu's heart and share buttons, from the HUD the game scene holds.
    Share_Heart& CreateMenu()
    {
        const auto hud = engine::Assets::LoadTemplate("Templates/UI/HUD");
        EXPECT_TRUE(hud != nullptr && hud->IsValid());
        engine::SceneObject* root = hud->Instantiate();
        m_Runtime.RunFrame();
        engine::Transform* social = root->GetTransform().Find("Menu/Social");
        EXPECT_NE(social, nullptr);
        return *social->GetSceneObject().GetComponent<Share_Heart>();
    }

    // The path is relative to the given object and must lead to an object with a UIButton, since
    // both lookups are dereferenced directly.
    static engine::UIButton& Button(engine::SceneObject& object, std::string_view path)
    {
        return *object.GetTransform().Find(path)->GetSceneObject().GetComponent<engine::UIButton>();
    }

    // Whether each star shows its filled look (all its children active).
    static std::vector<bool> FilledStars(const MonetizationManager& manager)
    {
        std::vector<bool> filled;
        for (std::size_t i = 0; i < manager.StarCount(); ++i) {
            const engine::Transform& star = manager.StarButton(i)->GetTransform();
            // A star without children counts as empty; starting from true would call it filled,
            // because the loop would have nothing to disprove it. With two children, one active
            // and one not, the result is false.
            bool all = star.ChildCount() > 0;
            for (int child = 0; child < star.ChildCount(); ++child) {
                all = all && star.GetChild(child)->GetSceneObject().ActiveSelf();
            }
            filled.push_back(all);
        }
        return filled;
    }

    engine::LogCapture m_Log;
    std::vector<std::string> m_Opened;
    std::vector<SharedRequest> m_Shared;
    // The default is the desktop outcome; the test of a real share sheet changes it to
    // SheetOpened.
    engine::ShareOutcome m_ShareOutcome = engine::ShareOutcome::CopiedToClipboard;
};

TEST(StorePage, IsTheStoresDetailsPageForTheAppIdentifier)
{
    EXPECT_EQ(chase::StorePageAddress(), std::string(engine::AppInfo::StoreHost()) + "/store/apps/details?id=" +
                                             engine::AppInfo::Identifier());
}

TEST_F(RatingTest, ThePopupIsOfferedOnlyUntilTheAppHasBeenRated)
{
    struct Case {
        int Stored; // -1: absent
        bool Shown;
        const char* LogLine;
    };
    // Only a stored value of exactly 1 holds the popup back. The 2 shows that the check is not
    // "anything but zero", and the -1 that a missing key counts as not rated.
    for (const Case c : {Case{-1, true, "isAppRated False"}, Case{0, true, "isAppRated False"},
                         Case{1, false, "isAppRated True"}, Case{2, true, "isAppRated False"}}) {
        SCOPED_TRACE(c.Stored);
        // Removes the value of the previous round, without which a case with an absent key would
        // depend on its place in the list.
        SettingsStore::DeleteAll();
        if (c.Stored >= 0) {
            SettingsStore::SetInt("isAppRated", c.Stored);
        }
        MonetizationManager& manager = CreateLayer();
        ASSERT_FALSE(manager.RatePopup()->ActiveSelf()) << "nothing offers it before RateInitialization";
        // Exactly one line is counted below, so anything logged while the layer was created has to
        // go first.
        m_Log.Clear();
        manager.RateInitialization();
        EXPECT_EQ(manager.RatePopup()->ActiveSelf(), c.Shown);
        EXPECT_EQ(m_Log.Count(LogLevel::Info, c.LogLine), 1u);
        EXPECT_EQ(manager.Link(), chase::StorePageAddress());
        // Zero even when the stored value is 1 or 2: the stored flag is not taken over as a star
        // rating.
        EXPECT_EQ(manager.RatedApp(), 0);
        // The old layer must be gone before the next round, in which CreateLayer reads the manager
        // through Instance().
        m_Runtime.GetWorld().DestroyAll();
        m_Runtime.RunFrame();
    }
}

TEST_F(RatingTest, TheThirdOfFiveStarsFillsThreeOpensTheStoreAndClosesHalfASecondLater)
{
    MonetizationManager& manager = CreateLayer();
    manager.RateInitialization();
    ASSERT_EQ(manager.StarCount(), 5u);
    ASSERT_EQ(FilledStars(manager), std::vector<bool>(5, false));

    m_Log.Clear();
    // Buttons are indexed from 0 and ratings start at 1, so button 2 gives a rating of 3 and fills
    // the stars at 0, 1 and 2.
    manager.StarButton(2)->Click();
    // No frame has run since the click, so this is the exact game time of the press.
    const double pressed = engine::Time::GameTimeExact();
    EXPECT_EQ(manager.RatedApp(), 3);
    EXPECT_EQ(FilledStars(manager), (std::vector<bool>{true, true, true, false, false}));
    EXPECT_EQ(m_Opened, std::vector<std::string>{chase::StorePageAddress()});
    EXPECT_EQ(SettingsStore::GetInt("isAppRated"), 1);
    EXPECT_TRUE(m_Log.Contains(LogLevel::Info, chase::StorePageAddress()));

    // The limit of two seconds makes a popup that stays open fail the bounds below instead of
    // looping forever.
    while (manager.RatePopup()->ActiveSelf() && engine::Time::GameTimeExact() - pressed < 2.0) {
        m_Runtime.RunFrame();
    }
    const double closedAfter = engine::Time::GameTimeExact() - pressed;
    EXPECT_GE(closedAfter, 0.5 - 1e-6);
    // The closing is only seen at the end of a frame, so it may be noticed up to one frame late.
    // The extra half frame absorbs rounding; at 1/60 s per frame the limit is about 0.525 s.
    EXPECT_LT(closedAfter, 0.5 + 1.5 * FrameDelta);

    // A lower rating afterwards empties the stars above it; every rating goes to the store.
    manager.PopupOpen(manager.RatePopup());
    // The popup had to be opened directly with PopupOpen, because the first rating stored
    // isAppRated as 1 and RateInitialization would no longer offer it.
    manager.StarButton(0)->Click();
    EXPECT_EQ(FilledStars(manager), (std::vector<bool>{true, false, false, false, false}));
    EXPECT_EQ(m_Opened.size(), 2u);

    m_Log.Clear();
    manager.RateInitialization();
    // No frame has run since PopupOpen, so the delayed close after a rating plays no part in the
    // popup being hidden here.
    EXPECT_FALSE(manager.RatePopup()->ActiveSelf()) << "rated: not offered again";
    EXPECT_TRUE(m_Log.Contains(LogLevel::Info, "isAppRated True"));
}

TEST_F(RatingTest, TheCloseButtonStoresNothingAndThePopupComesBackNextTime)
{
    MonetizationManager& manager = CreateLayer();
    manager.RateInitialization();
    manager.RateInitialization(); // offered twice: still one close listener
    EXPECT_EQ(manager.RatePopupCloseButton()->OnClick.ListenerCount(), 1u);
    manager.RatePopupCloseButton()->Click();
    EXPECT_FALSE(manager.RatePopup()->ActiveSelf());
    // Sixty frames outlast the half-second delay that follows a rating, so a late store or a late
    // visit to the store page would show up in the checks below.
    m_Runtime.RunFrames(60);
    EXPECT_FALSE(SettingsStore::HasKey("isAppRated"));
    EXPECT_TRUE(m_Opened.empty());

    manager.RateInitialization();
    EXPECT_TRUE(manager.RatePopup()->ActiveSelf());
}

TEST_F(RatingTest, ARatingOutsideTheStarsIsRefused)
{
    MonetizationManager& manager = CreateLayer();
    manager.RateInitialization();
    for (int rate : {-1, 6}) {
        manager.RateApplication(rate);
        // The log is not cleared between rounds; the number in the message ties each line to its
        // own rating.
        EXPECT_TRUE(m_Log.Contains(LogLevel::Error, "a rating of " + std::to_string(rate) + " stars"));
    }
    EXPECT_TRUE(m_Opened.empty());
    EXPECT_FALSE(SettingsStore::HasKey("isAppRated"));
    EXPECT_EQ(manager.RatedApp(), 0);
}

TEST_F(RatingTest, TheCountersAreMadeUpInTheirRangesEachTimeTheMenuStarts)
{
    std::vector<std::string> hearts;
    for (int start = 0; start < 40; ++start) {
        Share_Heart& social = CreateMenu();
        engine::SceneObject& object = social.GetSceneObject();
        const std::string heart = object.GetTransform().Find("Heart/Count")->GetSceneObject().GetComponent<engine::UIText>()->Text();
        const std::string share = object.GetTransform().Find("Share/Count")->GetSceneObject().GetComponent<engine::UIText>()->Text();
        // The length is checked first because std::stoi stops at the first character that is not a
        // digit: "1,234" would be read as 1.
        ASSERT_EQ(heart.size(), 4u) << heart;
        ASSERT_EQ(share.size(), 3u) << share;
        EXPECT_GE(std::stoi(heart), 1000);
        EXPECT_LE(std::stoi(heart), 1999);
        EXPECT_GE(std::stoi(share), 500);
        EXPECT_LE(std::stoi(share), 999);
        hearts.push_back(heart);
        m_Runtime.GetWorld().DestroyAll();
        m_Runtime.RunFrame();
    }
    std::sort(hearts.begin(), hearts.end());
    // std::unique only drops neighbouring duplicates, hence the sort before it. Forty draws from
    // 1000 values repeat less than once on average, so more than 30 different ones leaves ample
    // room for chance, while a fixed number would give 1.
    EXPECT_GT(std::unique(hearts.begin(), hearts.end()) - hearts.begin(), 30) << "drawn afresh at each start";
}

TEST_F(RatingTest, TheHeartOpensTheStoreWithoutCountingAsARating)
{
    Share_Heart& social = CreateMenu();
    Button(social.GetSceneObject(), "Heart").Click();
    EXPECT_EQ(m_Opened, std::vector<std::string>{chase::StorePageAddress()});
    EXPECT_TRUE(m_Log.Contains(LogLevel::Info, chase::StorePageAddress()));
    // With the key still absent, RateInitialization goes on offering the popup after a press on
    // the heart.
    EXPECT_FALSE(SettingsStore::HasKey("isAppRated"));
}

TEST_F(RatingTest, ASharedTextEndsInTheStoreAddressAndCarriesItsSubjectAndTitle)
{
    Share_Heart& social = CreateMenu();
    EXPECT_EQ(social.ShareSubject(), "Invite");
    Button(social.GetSceneObject(), "Share").Click();
    ASSERT_EQ(m_Shared.size(), 1u);
    EXPECT_EQ(m_Shared[0].Subject, "Invite");
    EXPECT_EQ(m_Shared[0].ChooserTitle, "Share your high score");
    const std::string address = chase::StorePageAddress();
    // Proves that some message precedes the address and protects the next line: with a shorter
    // text the unsigned subtraction would wrap round and substr would throw. For a text of 100
    // characters and an address of 60, the tail starts at 40.
    ASSERT_GT(m_Shared[0].Text.size(), address.size());
    EXPECT_EQ(m_Shared[0].Text.substr(m_Shared[0].Text.size() - address.size()), address) << "no separator after it";

    // An empty message gives just the address.
    m_Runtime.GetWorld().DestroyAll();
    m_Runtime.RunFrame();
    engine::SceneObject* object = engine::SceneObject::Create("Social");
    // Added to a bare object, the component has no values from a template, so its message is empty
    // while the subject still falls back to "Invite".
    auto* bare = object->AddComponent<Share_Heart>();
    m_Runtime.RunFrame();
    // Called directly because this object has no share button to press.
    bare->ShareText();
    ASSERT_EQ(m_Shared.size(), 2u);
    EXPECT_EQ(m_Shared[1].Text, address);
    EXPECT_EQ(m_Shared[1].Subject, "Invite");
}

TEST_F(RatingTest, ASecondPressWhileAShareIsOpenIsIgnoredUntilTheFocusComesBack)
{
    Share_Heart& social = CreateMenu();
    engine::UIButton& share = Button(social.GetSceneObject(), "Share");
    m_ShareOutcome = engine::ShareOutcome::SheetOpened;

    share.Click();
    ASSERT_TRUE(social.IsProcessing());
    m_Runtime.RaiseFocusChanged(false); // the sheet covers the game
    m_Runtime.RunFrames(3);
    // Three frames have passed and the press is still ignored, so time alone does not end the
    // processing.
    share.Click();
    EXPECT_EQ(m_Shared.size(), 1u) << "ignored while the sheet is up";
    EXPECT_FALSE(social.CopiedNotice()->ActiveSelf()) << "a real sheet needs no notice";

    m_Runtime.RaiseFocusChanged(true);
    m_Runtime.RunFrame();
    EXPECT_FALSE(social.IsProcessing());
    share.Click();
    EXPECT_EQ(m_Shared.size(), 2u);
}

TEST_F(RatingTest, OnTheDesktopTheLinkIsCopiedWithABriefNoticeAndTheButtonWorksAgain)
{
    Share_Heart& social = CreateMenu();
    ASSERT_TRUE(social.IsFocus()) << "the window had the focus before the menu existed";
    engine::UIButton& share = Button(social.GetSceneObject(), "Share");
    share.Click();
    EXPECT_TRUE(social.CopiedNotice()->ActiveSelf());
    m_Runtime.RunFrame();
    EXPECT_FALSE(social.IsProcessing()) << "the focus never left";
    // At 1/60 s per frame this is about 126 frames, by which time the notice must have gone.
    m_Runtime.RunFrames(static_cast<int>(2.1 / FrameDelta));
    EXPECT_FALSE(social.CopiedNotice()->ActiveSelf());
    share.Click();
    EXPECT_EQ(m_Shared.size(), 2u);
}

// The popup outlives the launch scene, so the menu's UI is made after it; an advert is made after
// both. What is drawn last is on top and takes the presses.
TEST_F(RatingTest, ThePopupIsOverTheMenuAndAnAdvertIsOverThePopup)
{
    engine::UISystem ui;
    m_Runtime.AddSystem(ui);
    // Runs a frame first so that the element list reflects the latest change, then takes the last
    // element, which is drawn on top. Gives null when nothing is drawn.
    const auto topmost = [&] {
        m_Runtime.RunFrame();
        return ui.Elements().empty() ? nullptr : &ui.Elements().back().Graphic->GetSceneObject();
    };
    // Climbs from the object through its parents and also accepts the root itself; a null object
    // is under nothing.
    const auto under = [](const engine::SceneObject* object, const engine::SceneObject* root) {
        for (const engine::Transform* t = object != nullptr ? &object->GetTransform() : nullptr; t != nullptr; t = t->Parent()) {
            if (&t->GetSceneObject() == root) {
                return true;
            }
        }
        return false;
    };

    SettingsStore::SetInt("CONSENT", 2);
    engine::StandInMediation& standIn = engine::Services::MediationStandIn();
    standIn.SetLoadDelaySeconds(0.05f);
    MonetizationManager& manager = CreateLayer();
    CreateMenu();
    manager.RateInitialization();
    EXPECT_TRUE(under(topmost(), manager.RatePopup()));

    // Twenty frames are about a third of a second, well past the load delay of 0.05 s set above.
    m_Runtime.RunFrames(20);
    ASSERT_TRUE(standIn.IsInterstitialReady(manager.InterstitialAdUnit()));
    manager.ShowInterstitial();
    // A requested interstitial falls due ten frames later, so eleven frames are enough for it to
    // be showing.
    m_Runtime.RunFrames(11);
    ASSERT_TRUE(standIn.IsShowing());
    EXPECT_FALSE(under(topmost(), &manager.GetSceneObject()));
    standIn.CloseShownAd();
    EXPECT_TRUE(under(topmost(), manager.RatePopup()));
    // The system is a local variable, so the runtime has to let go of it before the test returns.
    m_Runtime.RemoveSystem(ui);
}

} // namespace
