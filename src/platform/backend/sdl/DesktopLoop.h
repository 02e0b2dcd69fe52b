#pragma once
#include <chrono>
#include <optional>

namespace vaults {

class Engine;
class SdlBackend;

// The desktop main loop: real frame time, a step and a present per frame, at most 60 frames a
// second, and asleep on events while the table is still. SIGINT and SIGTERM end it like a
// closed window, so the caller still closes the player's data properly. In the background it
// only waits for the events that bring the app back.
class DesktopLoop {
public:
    using Clock = std::chrono::steady_clock;

    // processStart: taken as early as main can, for the time to the first frame.
    explicit DesktopLoop(Clock::time_point processStart = Clock::now()) : processStart_(processStart) {}

    // Runs until the engine is asked to quit; returns the process exit code.
    int Run(Engine& engine, SdlBackend& backend);

    // Seconds from process start to the first frame shown, once it has been.
    std::optional<double> firstFrameSeconds() const { return firstFrame_; }

    static constexpr float kMaxFrame = 0.1f;  // a stall (a drag of the window) is not a leap in play
    static constexpr int kIdleWaitMs = 50;
    static constexpr int kAwayWaitMs = 250;

private:
    Clock::time_point processStart_;
    std::optional<double> firstFrame_;
};

}  // namespace vaults
