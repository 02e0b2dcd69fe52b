/*
 * Runs coroutines over frames: Start runs a routine up to its first wait, and ResumeReady later
 * resumes those whose wait is over. An awaiter only notes in the promise what is awaited and since
 * which frame; the scheduler decides from that note when to go on. Routines that end or are
 * stopped are marked done first and removed by Compact once depth_ is back at zero, because code
 * further up the call stack may still hold an index into entries_.
 */
#include "platform/core/RoutineScheduler.h"

#include <algorithm>
#include <stdexcept>

#include "platform/core/Console.h"
#include "platform/core/Tween.h"

namespace vaults {

void WaitSeconds::await_suspend(Routine::Handle h) const noexcept {
    auto& p = h.promise();
    p.wait = WaitState{WaitState::Kind::Seconds, seconds, 0.0, p.scheduler->frame(), 0};
}

void WaitFrame::await_suspend(Routine::Handle h) const noexcept {
    auto& p = h.promise();
    p.wait = WaitState{WaitState::Kind::Frame, 0, 0, p.scheduler->frame(), 0};
}

bool RoutineHandle::IsRunning() const { return scheduler_ && scheduler_->IsRunning(id_); }

void RoutineHandle::Stop() const {
    if (scheduler_) scheduler_->Stop(id_);
}

void RoutineHandle::await_suspend(Routine::Handle h) const noexcept {
    auto& p = h.promise();
    p.wait = WaitState{WaitState::Kind::Routine, 0, 0, p.scheduler->frame(), id_};
}

RoutineScheduler::~RoutineScheduler() {
    for (auto& e : entries_) e.handle.destroy();
}

RoutineHandle RoutineScheduler::Start(const Component* owner, Routine routine) {
    Routine::Handle h = routine.Release();
    if (!h) return {};
    const std::uint64_t id = nextId_++;
    // Set before the first step, because the awaiters read the frame number through it.
    h.promise().scheduler = this;
    entries_.push_back(Entry{id, owner, h});
    ++depth_;
    // Routines begin suspended, so this starts the body; one that never waits has ended before
    // Start returns.
    RunStep(entries_.size() - 1);
    --depth_;
    if (depth_ == 0) Compact();
    return RoutineHandle(this, id);
}

void RoutineScheduler::RunStep(std::size_t index) {
    Routine::Handle h = entries_[index].handle;
    entries_[index].running = true;
    h.resume();
    // The vector may have grown while the routine ran; index it again.
    Entry& e = entries_[index];
    e.running = false;
    if (h.done()) {
        e.done = true;
        const std::uint64_t finished = e.id;
        // Rethrown only to read its message. The error stops here, and routines waiting for this
        // one go on as after a normal end.
        if (auto ex = h.promise().exception) {
            try {
                std::rethrow_exception(ex);
            } catch (const std::exception& err) {
                console_.Error(std::string("A routine ended with an error: ") + err.what());
            } catch (...) {
                console_.Error("A routine ended with an unknown error");
            }
        }
        // A routine waiting for this one goes on at once, as if the two were one.
        for (std::size_t i = 0; i < entries_.size(); ++i) {
            Entry& w = entries_[i];
            if (w.done || w.running) continue;
            const WaitState& ws = w.handle.promise().wait;
            // A waiter that ends in turn wakes its own waiters through this recursion, in the same
            // frame. The references above aren't used after the call, since entries_ may have
            // grown.
            if (ws.kind == WaitState::Kind::Routine && ws.target == finished) RunStep(i);
        }
    }
}

// Only marks the entry: routines waiting for it aren't woken here but find it ended at their next
// Ready check.
void RoutineScheduler::Stop(std::uint64_t id) {
    for (auto& e : entries_)
        if (e.id == id) e.done = true;
    if (depth_ == 0) Compact();
}

void RoutineScheduler::StopAll(const Component* owner) {
    for (auto& e : entries_)
        if (e.owner == owner) e.done = true;
    if (depth_ == 0) Compact();
}

bool RoutineScheduler::IsRunning(std::uint64_t id) const {
    for (const auto& e : entries_)
        if (e.id == id) return !e.done;
    return false;
}

std::size_t RoutineScheduler::RunningCount(const Component* owner) const {
    return static_cast<std::size_t>(
        std::count_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return !e.done && e.owner == owner; }));
}

std::size_t RoutineScheduler::size() const {
    return static_cast<std::size_t>(std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return !e.done; }));
}

// Adds the frame time to a timed wait as a side effect, so an entry may be asked only once a
// frame. A wait begun in frame 7 is first counted in frame 8.
bool RoutineScheduler::Ready(Entry& e) {
    WaitState& w = e.handle.promise().wait;
    if (w.sinceFrame >= frame_) return false;
    switch (w.kind) {
        case WaitState::Kind::Seconds:
            w.waited += dt_;
            return w.waited + 1e-5 >= w.seconds;  // float frame times and waits: allow their rounding
        case WaitState::Kind::Frame: return true;
        case WaitState::Kind::Tween: return !tweens_.IsActive(w.target);
        case WaitState::Kind::Routine: return !IsRunning(w.target);
        case WaitState::Kind::None: return true;
    }
    return true;
}

// Returns -1 when no wait counts. A frame or tween wait counts as 0, so it wins over a timed wait
// with 0.3 seconds left.
double RoutineScheduler::SecondsToNextResume() const {
    double next = -1;
    for (const Entry& e : entries_) {
        if (e.done || e.running) continue;
        const WaitState& w = e.handle.promise().wait;
        double left = 0;
        if (w.kind == WaitState::Kind::Routine) continue;  // the awaited routine has its own wait
        if (w.kind == WaitState::Kind::Seconds) left = std::max(0.0, w.seconds - w.waited);
        if (next < 0 || left < next) next = left;
    }
    return next;
}

long RoutineScheduler::FramesToNextResume(double dt) const {
    long next = -1;
    for (const Entry& e : entries_) {
        if (e.done || e.running) continue;
        const WaitState& w = e.handle.promise().wait;
        long frames = 1;
        if (w.kind == WaitState::Kind::Routine) continue;  // the awaited routine has its own wait
        if (w.kind == WaitState::Kind::Seconds) {
            // Summed frame by frame, as Ready sums them, so the count is the one frames would take.
            double waited = w.waited + dt;
            // A fresh wait of 0.05 with dt 0.02 passes 0.02, 0.04 and 0.06, so it takes 3 frames.
            // The cap ends the loop even when dt is zero.
            while (waited + 1e-5 < w.seconds && frames < kMaxFramesAhead) {
                waited += dt;
                ++frames;
            }
        } else if (w.kind == WaitState::Kind::Tween && tweens_.IsActive(w.target)) {
            frames = tweens_.FramesToFinish(w.target, static_cast<float>(dt)) + 1;  // it resumes in the frame after the landing
        }
        if (next < 0 || frames < next) next = frames;
    }
    return next;
}

// Advances timed waits under the same first-frame rule as Ready but resumes nothing: a wait that
// runs out here is noticed only by a later ResumeReady.
void RoutineScheduler::PassIdleFrame() {
    for (Entry& e : entries_) {
        if (e.done || e.running) continue;
        WaitState& w = e.handle.promise().wait;
        if (w.kind == WaitState::Kind::Seconds && w.sinceFrame < frame_) w.waited += dt_;
    }
}

void RoutineScheduler::ResumeReady() {
    ++depth_;
    // Routines started during this pass are appended and looked at too; their waits began
    // in this frame, so they do not resume before the next one.
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (entries_[i].done || entries_[i].running) continue;
        if (!Ready(entries_[i])) continue;
        RunStep(i);
    }
    --depth_;
    if (depth_ == 0) Compact();
}

void RoutineScheduler::Compact() {
    std::vector<Routine::Handle> finished;
    auto it = std::remove_if(entries_.begin(), entries_.end(), [&](const Entry& e) {
        // A running entry stays, since a coroutine may be destroyed only while suspended.
        if (!e.done || e.running) return false;
        finished.push_back(e.handle);
        return true;
    });
    // Entries go before their coroutines are destroyed, so a local's destructor that calls Stop or
    // IsRunning finds the list whole.
    entries_.erase(it, entries_.end());
    // Destroying a frame runs destructors of its locals; keep them from compacting under us.
    ++depth_;
    for (auto h : finished) h.destroy();
    --depth_;
}

}  // namespace vaults
