#pragma once
#include <string>

namespace vaults {

// How the desktop window is opened. The table is always 1080 × 1920 logical units, letterboxed.
struct SdlOptions {
    int width = 540;
    int height = 960;
    bool resizable = true;
    bool fitToDisplay = false;  // shrink, keeping the shape, to what the display can show
    std::string title = "Vaults";
    bool fullscreen = false;  // desktop fullscreen
    bool vsync = true;
    bool forceSoftware = false;  // also forced by VAULTS_SOFTWARE_RENDER=1
    bool audio = true;
    std::string assetsDir;  // holds Fonts/; sprites and clips carry their own paths
};

}  // namespace vaults
