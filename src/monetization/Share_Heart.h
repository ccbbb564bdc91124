#pragma once

#include "engine/core/Component.h"
#include "engine/core/Routine.h"

#include <string>
#include <string_view>

namespace engine {
class SceneObject;
class UIButton;
class UIText;
template <typename T>
class FieldList;
} // namespace engine

namespace chase {

// The heart and share buttons: the heart opens the app's store page, the share button shares a
// text ending in that address (the system's share sheet on a phone; on the desktop the text goes
// to the clipboard and a "Link copied" notice shows). Each button shows a made-up counter, drawn
// afresh each time the component starts.
//
// A share in progress ignores further presses until the app has the focus again, which on a
// phone is when the share sheet has gone.
class Share_Heart : public engine::Component {
public:
    static constexpr std::string_view ChooserTitle = "Share your high score";
    // The counters' ranges, first inclusive, last exclusive.
    static constexpr int HeartCountMin = 1000;
    static constexpr int HeartCountEnd = 2000;
    static constexpr int ShareCountMin = 500;
    static constexpr int ShareCountEnd = 1000;

    static void Describe(engine::FieldList<Share_Heart>& fields);
    std::string_view TypeName() const override { return "Share_Heart"; }

    // The share button's action: starts a share unless one is in progress.
    void ShareText();
    engine::Routine ShareTextInAnroid();
    // The heart button's action: opens the store page (it does not count as rating the app).
    void RateMarket();

    bool IsProcessing() const { return isProcessing; }
    bool IsFocus() const { return isFocus; }
    const std::string& ShareSubject() const { return share_subject; }
    // The text a share sends: share_msg straight followed by the store-page address.
    std::string SharedText() const;
    engine::SceneObject* CopiedNotice() const;

protected:
    // The focus as the platform has it now (changes while disabled are not heard); later changes
    // come through OnFocusChanged.
    void OnCreate() override;
    void OnEnable() override;
    void OnStart() override;
    // A share cut short (the panel hidden while it waited) is over: the button works again.
    void OnDisable() override;
    void OnDestroy() override;
    void OnFocusChanged(bool hasFocus) override;

private:
    engine::Routine HideNoticeLater();

    // Template data.
    std::string share_subject = "Invite";
    std::string share_msg;
    engine::WeakHandle<engine::UIButton> heartButton;
    engine::WeakHandle<engine::UIButton> shareButton;
    engine::WeakHandle<engine::UIText> heart_Count;
    engine::WeakHandle<engine::UIText> share_Count;
    // Shown for m_NoticeSeconds when the text went to the clipboard instead of a share sheet.
    engine::WeakHandle<engine::SceneObject> m_CopiedNotice;
    float m_NoticeSeconds = 2.0f;

    // Runtime state.
    bool isFocus = false;
    bool isProcessing = false;
    bool m_Listening = false;
    engine::Routine m_HideNotice;
};

} // namespace chase
