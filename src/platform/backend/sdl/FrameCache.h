#pragma once
#include <SDL.h>

#include <cstdint>
#include <unordered_set>
#include <vector>

#include "platform/backend/sdl/DamageTracker.h"
#include "platform/backend/sdl/SdlDeleter.h"

namespace vaults {

struct DrawItem;
class SdlPainter;
class SdlWindow;

// The words of a desktop frame, here and in the backend:
// - still: the leading items of the draw list that stay as they were, kept drawn in a texture of
//   the table's pixels (the kept layers), so a frame shows them with one copy;
// - sheet: an item over a large share of the table (a fade, a dimmer, a window's backdrop); the
//   topmost one that changes is drawn over the kept layers, the items under it are still;
// - pulse: a looping decoration that changes only at its steps and over a small box, repainted
//   there alone, in the window and in the kept layers alike;
// - inexact: an item drawn without its picture or text (still being read or rendered), drawn
//   again where it shows when that comes.
//
// The frame cache (software renderer only): the kept layers, what they hold (the items drawn in
// them, to repaint only what changed there) and the inexact set among those.
class FrameCache {
public:
    // A frame's items, as the backend laid them out, on a table of this logical size.
    struct Frame {
        const std::vector<DrawItem>& items;
        const std::vector<std::uint64_t>& hashes;
        const std::vector<DamageRect>& bounds;
        const DamageRect& table;
    };
    // What the window shows: when `current`, the last frame drawn, whole, with these items and
    // these of them inexact.
    struct Window {
        bool current;
        const DamageTracker& shown;
        const std::unordered_set<std::uint64_t>& inexact;
    };
    struct Update {
        bool complete = false;  // the kept layers hold every item asked for
        std::size_t drawn = 0;  // items drawn into them (an item in two boxes counts twice)
    };

    FrameCache(SdlWindow& window, SdlPainter& painter, DamageRect table) : window_(window), painter_(painter), damage_(table) {}

    // Brings the kept layers to the frame's first `cut` items: repaints what changed in them, then
    // draws the items they lack, with a deadline (a performance counter value; 0: none) no more
    // once it has passed (atLeastOne: but one, whatever the time). rebuild false: nothing is drawn
    // when all of it would be.
    Update Bring(const Frame& frame, std::size_t cut, Uint64 deadline, const Window& window, bool rebuild = true, bool atLeastOne = true);
    // Copies the kept layers over the whole table, as the bottom of the frame.
    void Show(const DamageRect& table);
    // Pictures or texts came: the kept items drawn without them are repainted when the layers next serve.
    void PicturesArrived();
    // The kept layers go after this long unused (a table at rest repaints only what changes): a
    // window's worth of pixels, made again from the window when a sheet next moves.
    // True when they went now.
    bool DropIfIdle(Uint64 nowMs);
    // The table took another shape: nothing kept fits it.
    void Reshape(DamageRect table);
    // Nothing kept counts any more; the texture stays for the next drawing.
    void Forget();
    // The texture goes too (the renderer's device was lost).
    void Drop();
    const std::unordered_set<std::uint64_t>& inexact() const { return inexact_; }

    static constexpr Uint64 kIdleMs = 2000;

private:
    // What of the kept layers is repainted: the boxes that changed among the first `kept` items.
    struct Repair {
        DamageTracker::Damage damage;  // full: all of it
        std::size_t kept = 0;
    };
    // A texture of the table's pixels as the renderer is set; the renderer's scale.
    SDL_FPoint Fit();
    Repair Plan(const Frame& frame, std::size_t cut, Uint64 deadline, const Window& window);
    // Draws into the kept layers, the render target.
    Update Paint(const Frame& frame, std::size_t cut, const Repair& repair, Uint64 deadline, bool atLeastOne);
    void KeepPrefix(const Frame& frame, std::size_t count);
    // The window's table, as last shown, into the kept layers; false when it cannot be read.
    bool CopyWindow();

    SdlWindow& window_;
    SdlPainter& painter_;
    SdlTexturePtr still_;
    DamageTracker damage_;                       // what still_ holds
    std::size_t count_ = 0;                      // items drawn in still_; 0: nothing kept
    std::unordered_set<std::uint64_t> inexact_;  // drawn in still_ without their picture or text
    std::vector<std::uint64_t> prefixHashes_;
    std::vector<DamageRect> prefixBounds_;
    int w_ = 0, h_ = 0;
    Uint64 seenMs_ = 0;  // when still_ was last drawn into or over
};

}  // namespace vaults
