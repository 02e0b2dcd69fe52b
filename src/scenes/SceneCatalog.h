#pragma once

namespace vaults {

class Engine;

// The game's scenes in build order: 0 "00 Splash", 1 "01 Start", 2 "02 Match", 3 "03 End".
class SceneCatalog {
public:
    static void RegisterAll(Engine& engine);

    static constexpr const char* kSplash = "00 Splash";
    static constexpr const char* kStart = "01 Start";
    static constexpr const char* kMatch = "02 Match";
    static constexpr const char* kEnd = "03 End";
};

}  // namespace vaults
