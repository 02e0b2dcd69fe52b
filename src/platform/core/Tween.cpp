/*
 * Moves objects to a world position over time, using slots that are recycled. An id joins a slot
 * index with a generation raised on each reuse, so a handle to an ended move does not reach the
 * one that took its slot. Advance writes one frame of each running move and releases the finished
 * ones, while the frame-counting methods and PassIdleFrame deal with time alone and leave the
 * objects where they are.
 */
#include "platform/core/Tween.h"

#include <algorithm>

#include "platform/core/RoutineScheduler.h"
#include "platform/core/SceneObject.h"

namespace vaults {

bool TweenHandle::IsActive() const { return system_ && system_->IsActive(id_); }

void TweenHandle::Kill() const {
    if (system_) system_->Kill(id_);
}

void TweenHandle::await_suspend(Routine::Handle h) const noexcept {
    auto& p = h.promise();
    p.wait = WaitState{WaitState::Kind::Tween, 0, 0, p.scheduler->frame(), id_};
}

float TweenSystem::Evaluate(Ease ease, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    switch (ease) {
        case Ease::Linear: return t;
        case Ease::OutQuad: return 1.0f - (1.0f - t) * (1.0f - t);
        // The halves meet at 0.5: t 0.25 gives 0.125 and t 0.75 gives 0.875.
        case Ease::InOutQuad: return t < 0.5f ? 2 * t * t : 1.0f - 2 * (1 - t) * (1 - t);
    }
    return t;
}

TweenHandle TweenSystem::Move(SceneObject& target, Vec3 to, float duration, bool snapping, Ease ease) {
    std::uint32_t slot;
    if (!free_.empty()) {
        slot = free_.back();
        free_.pop_back();
    } else {
        slot = static_cast<std::uint32_t>(slots_.size());
        slots_.emplace_back();
    }
    Slot& s = slots_[slot];
    ++s.generation;
    s.active = true;
    s.target = &target;
    s.from = target.transform().position();
    s.to = to;
    s.duration = duration;
    s.elapsed = 0;
    s.snapping = snapping;
    s.ease = ease;
    s.createdFrame = frame_;
    ++active_;
    return TweenHandle(this, MakeId(slot, s.generation));
}

void TweenSystem::Advance(float dt, std::uint64_t frame) {
    frame_ = frame;
    for (std::uint32_t i = 0; i < slots_.size(); ++i) {
        Slot& s = slots_[i];
        // A move starts advancing on the frame after it was made.
        if (!s.active || s.createdFrame >= frame) continue;
        s.elapsed += dt;
        // A duration of zero or less finishes on the first counted frame, which also keeps it out
        // of the division below.
        const bool finished = s.duration <= 0 || s.elapsed >= s.duration;
        Vec3 p = finished ? s.to : Vec3::Lerp(s.from, s.to, Evaluate(s.ease, s.elapsed / s.duration));
        if (s.snapping) p = p.Rounded();
        s.target->transform().SetPosition(p);
        if (finished) Release(i);
    }
}

namespace {

// Summed as Advance sums them, so the count is the one frames would take.
long FramesOf(float elapsed, float duration, float dt) {
    if (duration <= 0 || dt <= 0) return 1;
    long frames = 1;
    // With 0 elapsed, duration 1 and dt 0.25, e passes 0.25, 0.5 and 0.75, giving 4 frames. The
    // cap bounds the loop for tiny steps.
    for (float e = elapsed + dt; e < duration && frames < RoutineScheduler::kMaxFramesAhead; e += dt) ++frames;
    return frames;
}

}  // namespace

long TweenSystem::FramesToFinish(std::uint64_t id, float dt) const {
    if (!IsActive(id)) return 0;
    const Slot& s = slots_[static_cast<std::uint32_t>(id & 0xFFFFFFFFu)];
    return FramesOf(s.elapsed, s.duration, dt);
}

long TweenSystem::FramesToNextFinish(float dt) const {
    long next = -1;
    for (const Slot& s : slots_) {
        if (!s.active) continue;
        const long frames = FramesOf(s.elapsed, s.duration, dt);
        if (next < 0 || frames < next) next = frames;
    }
    return next;
}

void TweenSystem::PassIdleFrame(float dt, std::uint64_t frame) {
    frame_ = frame;
    // Same start condition as Advance, which then places the object from the summed time.
    for (Slot& s : slots_)
        if (s.active && s.createdFrame < frame) s.elapsed += dt;
}

bool TweenSystem::IsActive(std::uint64_t id) const {
    // The low half is the slot and the high half the generation: slot 2 in its third use has 3
    // above and 2 below.
    const auto slot = static_cast<std::uint32_t>(id & 0xFFFFFFFFu);
    const auto gen = static_cast<std::uint32_t>(id >> 32);
    return slot < slots_.size() && slots_[slot].active && slots_[slot].generation == gen;
}

void TweenSystem::Kill(std::uint64_t id) {
    if (IsActive(id)) Release(static_cast<std::uint32_t>(id & 0xFFFFFFFFu));
}

void TweenSystem::KillTweensOf(const SceneObject* target) {
    for (std::uint32_t i = 0; i < slots_.size(); ++i)
        if (slots_[i].active && slots_[i].target == target) Release(i);
}

void TweenSystem::Release(std::uint32_t slot) {
    // The generation stays until Move reuses the slot; until then the cleared flag alone makes old
    // ids inactive.
    slots_[slot].active = false;
    slots_[slot].target = nullptr;
    free_.push_back(slot);
    --active_;
}

}  // namespace vaults
