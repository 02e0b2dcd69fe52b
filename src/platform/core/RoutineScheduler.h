#pragma once
#include <cstdint>
#include <vector>

#include "platform/core/Routine.h"

namespace vaults {

class Component;
class Console;
class TweenSystem;

// Runs every timed routine of the engine. Routines resume in the order they were started;
// a stopped routine never resumes, and its frame is destroyed once it is not running.
class RoutineScheduler {
public:
    RoutineScheduler(Console& console, TweenSystem& tweens) : console_(console), tweens_(tweens) {}
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    // Runs the routine's first step at once, up to its first wait.
    RoutineHandle Start(const Component* owner, Routine routine);
    void Stop(std::uint64_t id);
    void StopAll(const Component* owner);
    bool IsRunning(std::uint64_t id) const;
    std::size_t RunningCount(const Component* owner) const;
    std::size_t size() const;

    void BeginFrame(std::uint64_t frame, double dt) {
        frame_ = frame;
        dt_ = dt;
    }
    std::uint64_t frame() const { return frame_; }
    // One pass: resumes every routine whose wait is over.
    void ResumeReady();
    // Frame time until the next routine may resume: 0 when one waits for the next frame or a
    // tween, negative when none waits on anything but another routine.
    double SecondsToNextResume() const;
    // Frames of dt seconds until the first in which a routine resumes; -1 when none waits on
    // anything but another routine.
    long FramesToNextResume(double dt) const;
    // A frame in which nothing resumes: the timed waits count it, as Ready would.
    void PassIdleFrame();
    static constexpr long kMaxFramesAhead = 1L << 20;

private:
    struct Entry {
        std::uint64_t id;
        const Component* owner;
        Routine::Handle handle;
        bool done = false;
        bool running = false;
    };

    bool Ready(Entry& e);
    void RunStep(std::size_t index);
    void Compact();

    Console& console_;
    TweenSystem& tweens_;
    std::vector<Entry> entries_;
    std::uint64_t nextId_ = 1;
    std::uint64_t frame_ = 0;
    double dt_ = 0;
    int depth_ = 0;
};

}  // namespace vaults
