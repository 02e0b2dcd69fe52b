#pragma once

namespace vaults {

class Scene;

// "00 Splash": the first run, the music that lives on, then the main menu.
class SplashScene {
public:
    static void Build(Scene& scene);
};

}  // namespace vaults
