#pragma once

namespace vaults {

class Scene;

// "01 Start": the main menu with its header, best results and the windows that slide over it.
class StartScene {
public:
    static void Build(Scene& scene);
};

}  // namespace vaults
