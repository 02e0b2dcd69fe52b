/*
 * Times a hold by two limits that NoteScene sets together, a deadline and a count of frames; Begin
 * spends one frame per call and lets go when either runs out.
 */
#include "platform/backend/sdl/HoldPolicy.h"

#include <cmath>

namespace vaults {

bool HoldPolicy::NoteScene(const Scene* scene, double loadedAt, Uint64 nowMs, bool shownBefore, bool software) {
    if (!(scene != scene_ || std::abs(loadedAt - loadedAt_) > 1e-4)) return false;
    scene_ = scene;
    loadedAt_ = loadedAt;
    untilMs_ = nowMs + kHoldMs;
    frames_ = shownBefore ? kHoldFrames : 0;
    building_ = shownBefore && software;
    return true;
}

HoldPolicy::Step HoldPolicy::Begin(Uint64 nowMs, bool loading, bool software) {
    const bool lasts = nowMs < untilMs_ && frames_ > 0;
    if (!lasts) building_ = false;
    const bool hold = loading && lasts;
    if (frames_ > 0) --frames_;
    // Only after Asked(): a held frame is drawn once, then the picture stays.
    if (asked_ && hold && !software) return Step::Keep;
    asked_ = false;
    return hold && !software ? Step::Ask : Step::Show;
}

}  // namespace vaults
