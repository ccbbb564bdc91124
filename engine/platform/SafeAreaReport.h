#pragma once

namespace engine {

// How far in from each edge of the screen the platform hides or keeps parts for itself (a camera
// cut-out, rounded corners, the gesture strip), in window points, as the platform reports it.
// SDL 2 has no safe-area query: on Android the activity hears of every change on its own (UI)
// thread and passes it down through JNI (ChaseActivity.nativeSetSafeAreaInsets); the game's
// thread takes the latest report once per frame and lays the UI out by it.
class SafeAreaReport {
public:
    struct Insets {
        float Left = 0.0f;
        float Top = 0.0f;
        float Right = 0.0f;
        float Bottom = 0.0f;
    };

    SafeAreaReport() = delete;

    // Any thread. Replaces a report not yet taken.
    static void Publish(const Insets& insets);
    // The game's thread: true, with the latest insets, when a report came since the last take.
    static bool TakeChanged(Insets& insets);
};

} // namespace engine
