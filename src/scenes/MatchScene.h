#pragma once

namespace vaults {

class Resources;
class Scene;

// "02 Match": the table laid out for a phone held upright.
class MatchScene {
public:
    static void Build(Scene& scene);
    // Without generated art (headless runs), the deck's faces exist by name only.
    static void EnsureFaces(Resources& resources);
};

}  // namespace vaults
