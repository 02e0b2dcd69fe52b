#include "platform/backend/sdl/FramePacer.h"

namespace vaults {

FramePacer::FramePacer(bool vsyncClaimed, double frameSeconds) : frame_(frameSeconds), judging_(vsyncClaimed), capping_(!vsyncClaimed) {}

double FramePacer::SleepAfterFrame(double now) {
    if (judging_) {
        // Only gaps between frames drawn back to back count; idle waits say nothing of vsync.
        if (started_) {
            judgedTime_ += now - last_;
            ++judged_;
        }
        started_ = true;
        last_ = now;
        if (judged_ < kFramesToJudge) return 0;
        judging_ = false;
        // Faster than 75 Hz on average: presenting did not wait for the display.
        capping_ = judgedTime_ / judged_ < frame_ * 0.8;
        next_ = now + frame_;
        return 0;
    }
    if (!capping_) return 0;
    // The first frame after idling, or one that ran late, sets a fresh pace: no catching up.
    if (!started_ || now >= next_) {
        started_ = true;
        next_ = now + frame_;
        return 0;
    }
    const double sleep = next_ - now;
    next_ += frame_;
    return sleep;
}

}  // namespace vaults
