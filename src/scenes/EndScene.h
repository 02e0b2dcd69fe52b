#pragma once

namespace vaults {

class Scene;

// "03 End": the result of the match, replay or home.
class EndScene {
public:
    static void Build(Scene& scene);
};

}  // namespace vaults
