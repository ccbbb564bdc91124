/*
 * Runs a heart button that opens the store page and a share button that passes share_msg and the
 * store address to the platform's share call, and fills two counters with random numbers. A share
 * is a routine: isProcessing blocks further presses until isFocus, which the focus callback
 * updates, is true. If the text was copied to the clipboard, a notice appears and a second routine
 * hides it after m_NoticeSeconds. Listeners are added in OnStart and removed in OnDestroy.
 */
#include "src/monetization/Share_Heart.h"

#include "src/monetization/StorePage.h"

#include "engine/assets/FieldList.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"
#include "engine/platform/Browser.h"
#include "engine/platform/Share.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIText.h"

#include <string>

namespace chase {

namespace {

using engine::Callback;

void ShowNumber(const engine::WeakHandle<engine::UIText>& text, int value)
{
    if (engine::UIText* target = text.Get()) {
        target->SetText(std::to_string(value));
    }
}

} // namespace

void Share_Heart::Describe(engine::FieldList<Share_Heart>& fields)
{
    fields.Add("share_subject", &Share_Heart::share_subject);
    fields.Add("share_msg", &Share_Heart::share_msg);
    fields.Add("heartButton", &Share_Heart::heartButton);
    fields.Add("shareButton", &Share_Heart::shareButton);
    fields.Add("heart_Count", &Share_Heart::heart_Count);
    fields.Add("share_Count", &Share_Heart::share_Count);
    fields.Add("m_CopiedNotice", &Share_Heart::m_CopiedNotice);
    fields.Add("m_NoticeSeconds", &Share_Heart::m_NoticeSeconds);
}

void Share_Heart::OnCreate()
{
    // The focus event of the window's opening came before this component existed; without this
    // the first share would wait for a focus change that never comes.
    isFocus = engine::Input::HasFocus();
}

void Share_Heart::OnEnable() { isFocus = engine::Input::HasFocus(); }

void Share_Heart::OnStart()
{
    if (engine::UIButton* heart = heartButton.Get()) {
        heart->OnClick.AddListener(Callback<void()>::Bind<&Share_Heart::RateMarket>(this));
    }
    // The counters only decorate the menu: drawn from the cosmetic stream, they leave a seeded
    // run's play as it was.
    ShowNumber(heart_Count, engine::Random::CosmeticRange(HeartCountMin, HeartCountEnd));
    if (engine::UIButton* share = shareButton.Get()) {
        share->OnClick.AddListener(Callback<void()>::Bind<&Share_Heart::ShareText>(this));
    }
    ShowNumber(share_Count, engine::Random::CosmeticRange(ShareCountMin, ShareCountEnd));
    // Set only once OnStart has added its listeners, so OnDestroy skips the removal for a
    // component that never started.
    m_Listening = true;
}

void Share_Heart::OnDisable()
{
    // A share cut off while waiting for focus would otherwise leave the flag set, and ShareText
    // would ignore every later press.
    isProcessing = false;
    if (engine::SceneObject* notice = m_CopiedNotice.Get(); notice != nullptr && !notice->IsDestroying()) {
        notice->SetActive(false);
    }
}

void Share_Heart::OnDestroy()
{
    if (!m_Listening) {
        return;
    }
    if (engine::UIButton* heart = heartButton.Get()) {
        heart->OnClick.RemoveListener(Callback<void()>::Bind<&Share_Heart::RateMarket>(this));
    }
    if (engine::UIButton* share = shareButton.Get()) {
        share->OnClick.RemoveListener(Callback<void()>::Bind<&Share_Heart::ShareText>(this));
    }
}

void Share_Heart::OnFocusChanged(bool hasFocus) { isFocus = hasFocus; }

// The two parts are joined with nothing between them, so share_msg has to end with its own space
// or line break.
std::string Share_Heart::SharedText() const { return share_msg + StorePageAddress(); }

engine::SceneObject* Share_Heart::CopiedNotice() const { return m_CopiedNotice.Get(); }

void Share_Heart::ShareText()
{
    if (!isProcessing) {
        StartRoutine(ShareTextInAnroid());
    }
}

engine::Routine Share_Heart::ShareTextInAnroid()
{
    isProcessing = true;
    const std::string text = SharedText();
    const engine::ShareOutcome outcome = engine::Share::Text({share_subject, text, ChooserTitle});
    if (outcome == engine::ShareOutcome::CopiedToClipboard) {
        if (engine::SceneObject* notice = m_CopiedNotice.Get()) {
            notice->SetActive(true);
            // A second copy while the notice is up restarts its time: with 2 seconds set and
            // copies at 0 and 1.5, it hides at 3.5, not at 2.
            if (m_HideNotice.IsValid()) {
                StopRoutine(m_HideNotice);
            }
            m_HideNotice = StartRoutine(HideNoticeLater());
        }
    }
    // If sharing never took the focus away, isFocus is still true and the condition already holds;
    // otherwise the routine waits for OnFocusChanged to report the return.
    co_await engine::WaitUntil{[this] { return isFocus; }};
    isProcessing = false;
}

engine::Routine Share_Heart::HideNoticeLater()
{
    co_await engine::WaitSeconds{m_NoticeSeconds};
    if (engine::SceneObject* notice = m_CopiedNotice.Get()) {
        notice->SetActive(false);
    }
    // Drops the handle of the routine now ending, so the next copy does not try to stop it.
    m_HideNotice = {};
}

// Goes straight to the browser without MonetizationManager, so a press here does not run that
// class's rating steps.
void Share_Heart::RateMarket()
{
    const std::string url = StorePageAddress();
    engine::Browser::Open(url);
    engine::Log::Info("{}", url);
}

} // namespace chase
