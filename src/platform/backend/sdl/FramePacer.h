#pragma once

namespace vaults {

// Keeps the loop at 60 frames a second at most. With vsync claimed it first watches the
// presented frames: if they come faster than the display could show them, vsync is not really
// there (a virtual display, a driver setting) and the loop sleeps instead.
class FramePacer {
public:
    explicit FramePacer(bool vsyncClaimed, double frameSeconds = 1.0 / 60.0);

    // After a presented frame that ended at `now` (seconds on a steady clock): how long to sleep.
    double SleepAfterFrame(double now);
    // The loop slept on events instead of drawing; the next frame starts a fresh pace.
    void Idle() { started_ = false; }
    // Frames are being held to the rate by sleeping, not by vsync.
    bool capping() const { return capping_; }

    static constexpr int kFramesToJudge = 30;

private:
    double frame_;
    bool judging_;
    bool capping_;
    bool started_ = false;
    double next_ = 0;
    double last_ = 0;
    double judgedTime_ = 0;
    int judged_ = 0;
};

}  // namespace vaults
