#include "platform/backend/sdl/DesktopLoop.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>

#include "platform/core/FrameStats.h"
#include "platform/backend/sdl/FramePacer.h"
#include "platform/backend/sdl/SdlBackend.h"
#include "platform/core/Engine.h"

namespace vaults {

namespace {

// A signal handler can reach nothing but this.
volatile std::sig_atomic_t stopSignal = 0;

void OnStopSignal(int signal) { stopSignal = signal; }

double Seconds(DesktopLoop::Clock::duration d) { return std::chrono::duration<double>(d).count(); }

}  // namespace

int DesktopLoop::Run(Engine& engine, SdlBackend& backend) {
    struct sigaction stop {};
    stop.sa_handler = OnStopSignal;
    sigemptyset(&stop.sa_mask);
    struct sigaction oldInt {
    }, oldTerm{};
    stopSignal = 0;
    sigaction(SIGINT, &stop, &oldInt);
    sigaction(SIGTERM, &stop, &oldTerm);

    backend.Attach(engine);
    FramePacer pacer(backend.vsync());
    const Clock::time_point begin = Clock::now();
    Clock::time_point last = Clock::now();
    bool pulseOnly = false;  // the loop last slept to a pulse's step, with nothing else due
    while (!engine.quitRequested()) {
        if (stopSignal) {
            engine.console().Log(stopSignal == SIGINT ? "Interrupted: quitting" : "Terminated: quitting");
            engine.Quit();
            break;
        }
        const Clock::time_point start = Clock::now();
        const float dt = std::clamp(static_cast<float>(Seconds(start - last)), 0.0f, kMaxFrame);
        last = start;
        engine.Step(dt);
        if (engine.quitRequested()) break;
        if (engine.suspended()) {
            // Away: asleep until the system brings the app back; the time away is no frame time.
            backend.WaitForEvent(kAwayWaitMs);
            last = Clock::now();
            pacer.Idle();
            continue;
        }
        engine.Render();
        if (stats_ && engine.activeScene())
            stats_->Record(engine.activeScene()->name(), Seconds(Clock::now() - start), !backend.lastPresentSkipped());
        if (!firstFrame_ && backend.presentedFrames() > 0) {
            firstFrame_ = Seconds(Clock::now() - processStart_);
            char line[64];
            std::snprintf(line, sizeof line, "First frame presented after %.0f ms", *firstFrame_ * 1000);
            engine.console().Log(line);
        }
        const double decoration = backend.SecondsToNextDecoration(engine.time().time());
        const double due = engine.SecondsToNextDue();
        const bool onlyDecoration = decoration >= 0 && due < 0 && !backend.picturesPending();
        if (backend.lastPresentSkipped()) {
            // A pulse or a timed wait needs the loop back for its next step; a still table with
            // nothing due waits for input, a post or a wall-clock text the components poll.
            int wait = due >= 0 ? kIdleWaitMs : kStillWaitMs;
            // A frame's time is capped, so a timed wait is slept through no more than a frame at a time.
            if (due > 0) wait = std::clamp(static_cast<int>(std::ceil(due * 1000)), 1, kIdleWaitMs);
            if (decoration >= 0) wait = std::clamp(static_cast<int>(std::ceil(decoration * 1000)), 1, wait);
            if (backend.picturesPending()) wait = std::min(wait, kPendingWaitMs);  // texts left for the next frame
            pulseOnly = onlyDecoration;
            backend.WaitForEvent(wait);
            pacer.Idle();
            continue;
        }
        if (pulseOnly && onlyDecoration && decoration > 0) {
            // A pulse's step was shown after a still frame and nothing else moves: the frame after
            // it would show nothing new, so the loop sleeps straight to the pulse's next step.
            backend.WaitForEvent(std::clamp(static_cast<int>(std::ceil(decoration * 1000)), 1, kIdleWaitMs));
            pacer.Idle();
            continue;
        }
        pulseOnly = false;
        const double sleep = pacer.SleepAfterFrame(Seconds(Clock::now() - begin));
        if (sleep > 0) SDL_Delay(static_cast<Uint32>(sleep * 1000));
    }

    sigaction(SIGINT, &oldInt, nullptr);
    sigaction(SIGTERM, &oldTerm, nullptr);
    return 0;
}

}  // namespace vaults
