/*
 * Sends a share request to the installed handler if one is bound, and otherwise to SystemShare,
 * which is chosen at build time: the Android share sheet through JNI, or SDL's clipboard
 * elsewhere. A bound handler replaces the system path entirely and its outcome is returned as it
 * is. The handler is one process-wide slot with no lock around it.
 */
#include "engine/platform/Share.h"

#include "engine/core/Log.h"
#include "engine/core/StartupHooks.h"

#include <SDL.h>

#ifdef __ANDROID__
#include "engine/platform/AndroidShare.h"

#include <SDL_system.h>
#endif

#include <string>

namespace engine {

namespace {

// A function-local static is built at first use, so the slot is ready even for a caller that runs
// during static initialisation.
Callback<ShareOutcome(const Share::Request&)>& Handler()
{
    static Callback<ShareOutcome(const Share::Request&)> handler;
    return handler;
}

void ResetHandler() { Handler() = {}; }

#ifdef __ANDROID__
ShareOutcome SystemShare(const Share::Request& request)
{
    auto* env = static_cast<JNIEnv*>(SDL_AndroidGetJNIEnv());
    auto activity = static_cast<jobject>(SDL_AndroidGetActivity());
    if (env == nullptr || activity == nullptr) {
        Log::Warning("Share: no Java environment or activity ({})", SDL_GetError());
        return ShareOutcome::Failed;
    }
    const android::JniResult result =
        android::StartShareChooser(*env, activity, request.Subject, request.Text, request.ChooserTitle);
    // SDL hands out the activity as a new local reference that the caller must delete. Releasing
    // it before the result is checked covers both success and failure.
    env->DeleteLocalRef(activity);
    if (!result.Ok) {
        Log::Warning("Share: the share sheet did not open: {}", result.Error);
        return ShareOutcome::Failed;
    }
    return ShareOutcome::SheetOpened;
}
#else
ShareOutcome SystemShare(const Share::Request& request)
{
    // SDL keeps the text itself where the video driver has no clipboard of its own, so this only
    // fails without SDL's video (a headless run) or when the system refuses.
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
        Log::Warning("Share: no clipboard without a window; the text was: {}", request.Text);
        return ShareOutcome::Failed;
    }
    // A string_view need not end in a null character, which SDL's C interface relies on, hence the
    // copy.
    const std::string text(request.Text);
    if (SDL_SetClipboardText(text.c_str()) != 0) {
        Log::Warning("Share: the text could not be put on the clipboard: {}", SDL_GetError());
        return ShareOutcome::Failed;
    }
    Log::Info("Share: copied to the clipboard: {}", request.Text);
    return ShareOutcome::CopiedToClipboard;
}
#endif

} // namespace

CHASE_STARTUP_HOOK(ResetHandler);

ShareOutcome Share::Text(const Request& request)
{
    if (Handler().IsBound()) {
        return Handler()(request);
    }
    return SystemShare(request);
}

void Share::SetHandler(Callback<ShareOutcome(const Request&)> handler) { Handler() = handler; }

} // namespace engine
