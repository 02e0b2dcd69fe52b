#pragma once

namespace vaults {

class Scene;

// Plain stand-ins for the splash, the main menu and the end screen, so a match can be reached and left.
class InterimScenes {
public:
    static void BuildSplash(Scene& scene);
    static void BuildStart(Scene& scene);
    static void BuildEnd(Scene& scene);
};

}  // namespace vaults
