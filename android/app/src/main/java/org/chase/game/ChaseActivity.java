package org.chase.game;

import android.graphics.Insets;
import android.os.Build;
import android.os.Bundle;
import android.util.Log;
import android.view.DisplayCutout;
import android.view.View;
import android.view.WindowInsets;
import android.view.WindowManager;

import org.libsdl.app.SDLActivity;

/**
 * The game's one activity. SDL's activity owns the window surface, the GL context, input and the
 * lifecycle events, loads the native libraries named here and runs SDL_main of the last one on
 * its own thread; the game is that native library ("main", made by the repository's CMake
 * build). The share sheet is opened from native code through JNI on this activity.
 *
 * SDL 2 has no safe-area query, so this activity passes the screen's cut-out and the system's
 * gesture strips down to the game whenever they change; the game keeps its controls clear of
 * them.
 */
public class ChaseActivity extends SDLActivity {
    private static final String TAG = "chase";

    @Override
    protected String[] getLibraries() {
        // Every other library is linked statically into libmain.so; libc++_shared.so is
        // loaded with SDL2 as its dependency.
        return new String[] {"SDL2", "main"};
    }

    @Override
    protected void onCreate(Bundle savedInstanceState) {
        super.onCreate(savedInstanceState);
        if (Build.VERSION.SDK_INT >= 28) {
            // Draw under a cut-out on the short edges too: the game, not the system, keeps its
            // controls out of it.
            WindowManager.LayoutParams attributes = getWindow().getAttributes();
            attributes.layoutInDisplayCutoutMode =
                WindowManager.LayoutParams.LAYOUT_IN_DISPLAY_CUTOUT_MODE_SHORT_EDGES;
            getWindow().setAttributes(attributes);
        }
        getWindow().getDecorView().setOnApplyWindowInsetsListener(this::reportSafeArea);
    }

    // The larger of the cut-out and the mandatory gesture insets at each edge, in pixels.
    private WindowInsets reportSafeArea(View view, WindowInsets insets) {
        int left = 0;
        int top = 0;
        int right = 0;
        int bottom = 0;
        if (Build.VERSION.SDK_INT >= 28) {
            DisplayCutout cutout = insets.getDisplayCutout();
            if (cutout != null) {
                left = cutout.getSafeInsetLeft();
                top = cutout.getSafeInsetTop();
                right = cutout.getSafeInsetRight();
                bottom = cutout.getSafeInsetBottom();
            }
        }
        if (Build.VERSION.SDK_INT >= 29) {
            Insets gestures = insets.getMandatorySystemGestureInsets();
            left = Math.max(left, gestures.left);
            top = Math.max(top, gestures.top);
            right = Math.max(right, gestures.right);
            bottom = Math.max(bottom, gestures.bottom);
        }
        try {
            nativeSetSafeAreaInsets(left, top, right, bottom);
        } catch (UnsatisfiedLinkError error) {
            // The native library did not load; SDL's activity is already showing why.
            Log.w(TAG, "safe area not passed on: " + error);
        }
        return view.onApplyWindowInsets(insets);
    }

    // engine/platform/SafeAreaReport.cpp.
    private static native void nativeSetSafeAreaInsets(int left, int top, int right, int bottom);
}
