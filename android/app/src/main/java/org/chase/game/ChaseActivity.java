package org.chase.game;

import org.libsdl.app.SDLActivity;

/**
 * The game's one activity. SDL's activity owns the window surface, the GL context, input and the
 * lifecycle events, loads the native libraries named here and runs SDL_main of the last one on
 * its own thread; the game is that native library ("main", made by the repository's CMake
 * build). The share sheet is opened from native code through JNI on this activity.
 */
public class ChaseActivity extends SDLActivity {
    @Override
    protected String[] getLibraries() {
        // Every other library is linked statically into libmain.so; libc++_shared.so is
        // loaded with SDL2 as its dependency.
        return new String[] {"SDL2", "main"};
    }
}
