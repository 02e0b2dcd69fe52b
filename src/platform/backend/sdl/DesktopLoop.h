#pragma once
#include <chrono>
#include <optional>

namespace vaults {

class Engine;
class FrameStats;
class SdlBackend;

// The desktop main loop: real frame time, a step and a present per frame, at most 60 frames a
// second, asleep on events while the table is still and woken for a pulse's next step. SIGINT
// and SIGTERM end it like a closed window, so the caller still closes the player's data
// properly. In the background it only waits for the events that bring the app back.
class DesktopLoop {
public:
    using Clock = std::chrono::steady_clock;

    // processStart: taken as early as main can, for the time to the first frame.
    explicit DesktopLoop(Clock::time_point processStart = Clock::now()) : processStart_(processStart) {}

    // Runs until the engine is asked to quit; returns the process exit code.
    int Run(Engine& engine, SdlBackend& backend);

    // Every frame's cost is recorded there from now on; the caller keeps it.
    void SetFrameStats(FrameStats* stats) { stats_ = stats; }

    // Seconds from process start to the first frame shown, once it has been.
    std::optional<double> firstFrameSeconds() const { return firstFrame_; }

    static constexpr float kMaxFrame = 0.1f;  // a stall (a drag of the window) is not a leap in play
    static constexpr int kIdleWaitMs = 100;   // while a routine or tween waits on frames
    static constexpr int kStillWaitMs = 500;  // nothing due: only a polled wall-clock text may change
    static constexpr int kPendingWaitMs = 16;
    static constexpr int kAwayWaitMs = 250;

private:
    Clock::time_point processStart_;
    std::optional<double> firstFrame_;
    FrameStats* stats_ = nullptr;
};

}  // namespace vaults
