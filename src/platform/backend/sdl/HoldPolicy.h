#pragma once
#include <SDL.h>

namespace vaults {

class Scene;

// Whether the frames of a new scene wait for its pictures. The first frame of a run is not held:
// a window at once, its pictures filling in as they are read. After it, a new scene is shown once
// its pictures are read, or after kHoldMs (or kHoldFrames frames, for scripted runs that go faster
// than the clock) with what is there. Meanwhile the last picture stays up: the hardware renderer
// draws the new frame only to ask for its pictures; the software one draws its kept layers ahead.
class HoldPolicy {
public:
    static constexpr Uint64 kHoldMs = 300;
    static constexpr int kHoldFrames = 18;

    // What a frame does while a hold lasts.
    enum class Step {
        Show,  // shown as drawn
        Ask,   // drawn only to ask for its pictures, not shown (hardware renderer)
        Keep,  // the last picture stays up, nothing drawn (hardware renderer)
    };

    // Notes the scene the frame shows: true when it is another than the last frame's, or the same
    // loaded again, and its hold starts now. shownBefore: a frame has been shown in this window.
    bool NoteScene(const Scene* scene, double loadedAt, Uint64 nowMs, bool shownBefore, bool software);
    // Once a frame, after its new pictures are taken in (loading: some are still being read or
    // rendered).
    Step Begin(Uint64 nowMs, bool loading, bool software);
    // The frame was drawn only to ask for its pictures: the next one keeps the last picture up too.
    void Asked() { asked_ = true; }
    // The software renderer draws the new scene's kept layers ahead while the last picture stays up.
    bool buildingAhead() const { return building_; }
    // The frame is shown with the kept layers it has (whole, or under a sheet that hides them).
    void Shown(bool stillBuilding) { building_ = building_ && stillBuilding; }

private:
    const Scene* scene_ = nullptr;
    double loadedAt_ = -1;
    Uint64 untilMs_ = 0;
    int frames_ = 0;
    bool asked_ = false;
    bool building_ = false;
};

}  // namespace vaults
