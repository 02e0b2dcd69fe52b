#pragma once
#include <string>

namespace vaults {

// Where the window stands on the desktop, in the desktop's units: what a launch leaves for the next.
struct SdlPlacement {
    int x = 0, y = 0;
    int width = 0, height = 0;  // the window's size out of full screen
    bool fullscreen = false;
};

// How the desktop window is opened. The table is 1080 × 1920 logical units, or 1920 × 1080 in a wide window, letterboxed.
struct SdlOptions {
    int width = 540;
    int height = 960;
    bool positioned = false;  // at x, y when that is on a display; else centred
    int x = 0, y = 0;
    bool resizable = true;
    bool fitToDisplay = false;  // shrink, keeping the shape, to what the display can show
    std::string title = "Vaults";
    std::string appId;        // the X11 class and Wayland app id, as the desktop entry names it; empty: SDL's own
    std::string iconPath;     // a PNG shown as the window's icon; empty: none
    bool fullscreen = false;  // desktop fullscreen
    bool vsync = true;
    bool forceSoftware = false;  // also forced by VAULTS_SOFTWARE_RENDER=1
    bool audio = true;
    std::string assetsDir;  // holds Fonts/; sprites and clips carry their own paths
};

}  // namespace vaults
