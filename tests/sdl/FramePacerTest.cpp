#include <gtest/gtest.h>

#include <algorithm>

#include "platform/backend/sdl/FramePacer.h"

namespace vaults {
namespace {

// Runs frames of `work` seconds each; a frame's present takes `present` seconds more (a vsync
// wait). Returns the mean frame interval over the last 60 frames.
double MeanInterval(FramePacer& pacer, double work, double present, int frames = 200) {
    double t = 0, markAt = 0;
    for (int i = 0; i < frames; ++i) {
        if (i == frames - 60) markAt = t;
        t += work + present;
        t += pacer.SleepAfterFrame(t);
    }
    return (t - markAt) / 60;
}

constexpr double kFrame = 1.0 / 60.0;

TEST(FramePacer, HoldsSixtyFramesASecondUnlessVsyncDoes) {
    struct Case {
        const char* what;
        bool vsyncClaimed;
        double work, present;
        bool capping;
    };
    for (const Case& c :
         {Case{"no vsync, quick frames", false, 0.002, 0, true}, Case{"vsync claimed but presents at once", true, 0.002, 0, true},
          Case{"vsync honoured", true, 0.002, kFrame - 0.002, false}, Case{"no vsync, slow frames", false, 0.030, 0, true}}) {
        FramePacer pacer(c.vsyncClaimed);
        const double mean = MeanInterval(pacer, c.work, c.present);
        EXPECT_EQ(pacer.capping(), c.capping) << c.what;
        EXPECT_NEAR(mean, std::max(kFrame, c.work + c.present), 1e-6) << c.what;
    }
}

TEST(FramePacer, IdleGapsDoNotPassForVsync) {
    // The table sits still between short bursts of animation; presents do not wait at all.
    FramePacer pacer(true);
    double t = 0;
    for (int burst = 0; burst < 40; ++burst) {
        for (int i = 0; i < 5; ++i) {
            t += 0.002;
            t += pacer.SleepAfterFrame(t);
        }
        t += 0.05;
        pacer.Idle();
    }
    EXPECT_TRUE(pacer.capping());
}

}  // namespace
}  // namespace vaults
