#pragma once
#include <SDL.h>

namespace vaults {

// What an X11 desktop does with a window, where SDL cannot tell.
class X11Desktop {
public:
    // Whether a window manager runs that acts on a request for full screen. Without one (a bare
    // X server, or a manager that ignores the request) SDL still believes the window went full
    // screen and draws for a size the window never takes. True off X11.
    static bool TakesFullscreen(SDL_Window& window);
};

}  // namespace vaults
