#pragma once
#include <cstdint>

namespace vaults {

// Frame time as the components read it. Written only by the engine's frame loop.
class Time {
public:
    float deltaTime() const { return deltaTime_; }
    double time() const { return time_; }
    double timeSinceLevelLoad() const { return time_ - levelLoadTime_; }
    std::uint64_t frameCount() const { return frameCount_; }

    void BeginFrame(float dt) {
        deltaTime_ = dt;
        time_ += dt;
        ++frameCount_;
    }
    void MarkLevelLoaded() { levelLoadTime_ = time_; }

private:
    float deltaTime_ = 0;
    double time_ = 0;
    double levelLoadTime_ = 0;
    std::uint64_t frameCount_ = 0;
};

}  // namespace vaults
