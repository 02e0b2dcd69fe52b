#pragma once
#include <cstdint>
#include <vector>

#include "platform/core/Routine.h"
#include "platform/core/Vec3.h"

namespace vaults {

class SceneObject;
class TweenSystem;

enum class Ease { Linear, OutQuad, InOutQuad };

// A running move; co_await it to wait until the move has completed (or was killed).
class TweenHandle {
public:
    TweenHandle() = default;
    TweenHandle(TweenSystem* system, std::uint64_t id) : system_(system), id_(id) {}

    bool IsActive() const;
    void Kill() const;
    std::uint64_t id() const { return id_; }

    bool await_ready() const noexcept { return !IsActive(); }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}

private:
    TweenSystem* system_ = nullptr;
    std::uint64_t id_ = 0;
};

// Moves transforms to world positions over time. Finished tweens are recycled, so a match
// allocates nothing once its first moves have warmed the pool.
class TweenSystem {
public:
    TweenHandle Move(SceneObject& target, Vec3 to, float duration, bool snapping = false, Ease ease = Ease::OutQuad);
    void Advance(float dt, std::uint64_t frame);
    bool IsActive(std::uint64_t id) const;
    void Kill(std::uint64_t id);
    void KillTweensOf(const SceneObject* target);
    // Every running move of an object in the scene whose start or end place the table was
    // re-laid from goes on between the new places instead (the window changed shape).
    template <class MapPlace>
    void Retarget(MapPlace&& map) {
        for (Slot& s : slots_)
            if (s.active) {
                const Vec3 to = map(s.target, s.to), from = map(s.target, s.from);
                s.from = from == s.from ? s.from + (to - s.to) : from;
                s.to = to;
            }
    }
    std::size_t activeCount() const { return active_; }
    // Frames of dt seconds until the tween lands (it moves from the frame after it was made).
    long FramesToFinish(std::uint64_t id, float dt) const;
    // The same for the first of all to land; -1 when none runs.
    long FramesToNextFinish(float dt) const;
    // A frame in which no tween lands: only their clocks run (nothing looks at a position between).
    void PassIdleFrame(float dt, std::uint64_t frame);
    std::size_t capacity() const { return slots_.size(); }
    void SetFrame(std::uint64_t frame) { frame_ = frame; }

    static float Evaluate(Ease ease, float t);

private:
    struct Slot {
        std::uint32_t generation = 0;
        bool active = false;
        SceneObject* target = nullptr;
        Vec3 from, to;
        float duration = 0, elapsed = 0;
        bool snapping = false;
        Ease ease = Ease::OutQuad;
        std::uint64_t createdFrame = 0;
    };
    static std::uint64_t MakeId(std::uint32_t slot, std::uint32_t gen) { return (static_cast<std::uint64_t>(gen) << 32) | slot; }
    void Release(std::uint32_t slot);

    std::vector<Slot> slots_;
    std::vector<std::uint32_t> free_;
    std::size_t active_ = 0;
    std::uint64_t frame_ = 0;
};

}  // namespace vaults
