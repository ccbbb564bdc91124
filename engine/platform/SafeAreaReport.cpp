/*
 * Keeps a one-slot mailbox between the thread that reports the screen's insets and the thread that
 * lays out by them. Publish overwrites the slot and raises a flag; TakeChanged copies the slot out
 * and lowers the flag. Both hold the same mutex, so the four values stay together, and of several
 * reports between two takes just the newest is seen.
 */
#include "engine/platform/SafeAreaReport.h"

#include <mutex>

#if defined(__ANDROID__)
#include <jni.h>
#endif

namespace engine {

namespace {

struct Mailbox {
    std::mutex Lock;
    SafeAreaReport::Insets Latest;
    bool Changed = false;
};

Mailbox& TheMailbox()
{
    // Built at the first call from either thread; the language guards that construction against
    // both arriving at once.
    static Mailbox mailbox;
    return mailbox;
}

} // namespace

void SafeAreaReport::Publish(const Insets& insets)
{
    Mailbox& mailbox = TheMailbox();
    const std::lock_guard lock(mailbox.Lock);
    mailbox.Latest = insets;
    mailbox.Changed = true;
}

bool SafeAreaReport::TakeChanged(Insets& insets)
{
    Mailbox& mailbox = TheMailbox();
    const std::lock_guard lock(mailbox.Lock);
    if (!mailbox.Changed) {
        // `insets` is left untouched here, so the caller's earlier values stand.
        return false;
    }
    insets = mailbox.Latest;
    mailbox.Changed = false;
    return true;
}

} // namespace engine

#if defined(__ANDROID__)
// ChaseActivity's window insets, in pixels: SDL's window on Android measures in pixels too.
extern "C" JNIEXPORT void JNICALL Java_org_chase_game_ChaseActivity_nativeSetSafeAreaInsets(JNIEnv*, jclass, jint left,
                                                                                          jint top, jint right,
                                                                                          jint bottom)
{
    engine::SafeAreaReport::Publish({.Left = static_cast<float>(left),
                                     .Top = static_cast<float>(top),
                                     .Right = static_cast<float>(right),
                                     .Bottom = static_cast<float>(bottom)});
}
#endif
