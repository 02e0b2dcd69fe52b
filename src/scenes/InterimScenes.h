#pragma once

namespace vaults {

class Scene;

// A plain stand-in for the end screen, so a match can be left.
class InterimScenes {
public:
    static void BuildEnd(Scene& scene);
};

}  // namespace vaults
