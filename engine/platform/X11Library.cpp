// X11 on the desktop, opened the first time the window asks the X server something
// (LibraryOnDemand.h); by then SDL's X11 video has loaded it, and a headless run never does.
#include "engine/platform/LibraryOnDemand.h"

#include <X11/Xlib.h>

namespace {

constinit engine::LibraryOnDemand g_X11("libX11.so.6", "X11");

} // namespace

CHASE_FORWARD(g_X11, Atom, XInternAtom, (Display * display, const char* name, Bool onlyIfExists),
              (display, name, onlyIfExists))
CHASE_FORWARD(g_X11, int, XGetWindowProperty,
              (Display * display, Window window, Atom property, long offset, long length, Bool remove, Atom wanted,
               Atom* type, int* format, unsigned long* count, unsigned long* left, unsigned char** value),
              (display, window, property, offset, length, remove, wanted, type, format, count, left, value))
CHASE_FORWARD(g_X11, int, XFree, (void* data), (data))
