#include "platform/backend/sdl/X11Desktop.h"

#include <SDL_syswm.h>

namespace vaults {

#if defined(SDL_VIDEO_DRIVER_X11) && defined(VAULTS_HAVE_X11)

namespace {

// The atoms of a property of the root window; empty when it is missing.
template <class Each>
void ForEachAtom(Display* display, Window root, Atom property, Atom type, Each each) {
    Atom actual = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, root, property, 0, 4096, False, type, &actual, &format, &count, &after, &data) != Success) return;
    if (data && actual == type && format == 32) {
        const auto* values = reinterpret_cast<const unsigned long*>(data);  // Xlib hands 32-bit items as longs
        for (unsigned long i = 0; i < count; ++i) each(values[i]);
    }
    if (data) XFree(data);
}

}  // namespace

bool X11Desktop::TakesFullscreen(SDL_Window& window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(&window, &info) || info.subsystem != SDL_SYSWM_X11) return true;
    Display* display = info.info.x11.display;
    const Window root = DefaultRootWindow(display);
    // A manager that follows the desktop conventions says so on the root window, with the states it knows.
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    const Atom supported = XInternAtom(display, "_NET_SUPPORTED", True);
    const Atom fullscreen = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", True);
    if (check == None || supported == None || fullscreen == None) return false;
    bool manager = false, takes = false;
    ForEachAtom(display, root, check, XA_WINDOW, [&](unsigned long w) { manager = manager || w != 0; });
    if (!manager) return false;
    ForEachAtom(display, root, supported, XA_ATOM, [&](unsigned long a) { takes = takes || a == fullscreen; });
    return takes;
}

#else

bool X11Desktop::TakesFullscreen(SDL_Window&) { return true; }

#endif

}  // namespace vaults
