#pragma once

#include "engine/core/Callback.h"

#include <string_view>

namespace engine {

// How a share request ended.
enum class ShareOutcome {
    // The system's share sheet opened (Android); the app loses the focus while it is up.
    SheetOpened,
    // There is no share sheet (desktop): the text was put on the clipboard instead.
    CopiedToClipboard,
    // Neither worked; the reason is logged.
    Failed,
};

// Sharing a plain-text message with the system: the share sheet through the Android activity,
// on the desktop the clipboard. Tests and headless runs install a handler that takes the
// request instead.
class Share {
public:
    Share() = delete;

    struct Request {
        std::string_view Subject;
        std::string_view Text;
        // Title of the sheet's chooser.
        std::string_view ChooserTitle;
    };

    static ShareOutcome Text(const Request& request);
    // Null restores the system's share.
    static void SetHandler(Callback<ShareOutcome(const Request&)> handler);
};

} // namespace engine
