#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include <SDL.h>

#include "platform/backend/Backend.h"
#include "platform/backend/sdl/DamageTracker.h"
#include "platform/backend/sdl/FrameCache.h"
#include "platform/backend/sdl/HoldPolicy.h"
#include "platform/ui/DrawList.h"
#include "platform/backend/sdl/PointerTracker.h"
#include "platform/backend/sdl/SdlDeleter.h"
#include "platform/backend/sdl/SdlOptions.h"

namespace vaults {

class Console;
class SdlContext;
class SdlLetterbox;
class SdlMixer;
class SdlPainter;
class SdlText;
class SdlTextures;
class SdlWindow;

// The desktop (and later Android) backend on SDL2: a window showing the table letterboxed,
// mouse and touch input, SDL_mixer sound. A frame that would look like the last one is not
// drawn again, so an idle table costs next to nothing. One backend at a time per process.
class SdlBackend : public Backend {
public:
    // Null, with the reason logged, when no window can be opened.
    static std::unique_ptr<SdlBackend> Create(const SdlOptions& options, Console& console);
    ~SdlBackend() override;
    SdlBackend(const SdlBackend&) = delete;
    SdlBackend& operator=(const SdlBackend&) = delete;

    const char* name() const override { return "sdl"; }
    void BeginFrame(double now) override;
    void PollInput(std::vector<InputEvent>& out) override;
    void Present(Engine& engine) override;

    void PlayClip(SourceKey source, const AudioClip& clip, float volume, bool loop) override;
    void StopClip(SourceKey source) override;
    void SetVolume(SourceKey source, float volume) override;
    bool IsPlaying(SourceKey source) const override;
    void PauseAudio(bool paused) override;
    void LeaveApp() override;
    void SetTextInput(bool on) override;
    void Wake() override;

    // Logs go to the engine's console from now on and input is hit-tested against its scenes.
    // Present and the desktop loop attach the engine they are given; the backend outlives it.
    void Attach(Engine& engine);

    // Presses and releases the mouse (or a finger) where a point of the table shows in the window,
    // through SDL's own event queue, as the window system would.
    void PushTap(float x, float y, bool finger);
    void PushKey(Key key);

    // Draws the engine's current frame, shows it and writes it as a PNG of the window's pixels,
    // letterbox bars included.
    bool SaveScreenshot(Engine& engine, const std::string& path);
    // The same for the engine last presented.
    bool SaveScreenshot(const std::string& path);

    // Sleeps until an event arrives or the time is up; the loop calls it while nothing changes.
    void WaitForEvent(int timeoutMs);
    bool WindowIsWide() const override;
    void ToggleFullscreen();
    // Where the window stands, to open there at the next launch.
    SdlPlacement Placement();

    // The last Present found nothing changed and did not draw.
    bool lastPresentSkipped() const { return skipped_; }
    // The last Present repainted only the parts that changed, with this share of the table.
    bool lastPresentPartial() const { return partial_; }
    float lastRepaintedShare() const { return repainted_; }
    // Items drawn by the last Present, into the window and into the kept layers (an item in two boxes counts twice).
    std::size_t lastItemsDrawn() const { return itemsDrawn_; }
    // Pictures asked for are still being read or scaled, or texts wait to be rendered.
    bool picturesPending() const;
    // Seconds from now until a looping decoration next changes; negative when none is shown.
    double SecondsToNextDecoration(double now) const;
    std::size_t presentedFrames() const { return presented_; }
    std::uint32_t windowId() const;
    const std::string& rendererName() const;
    bool vsync() const;
    bool audioOpen() const;
    const DrawList& drawList() const { return drawList_; }

    static constexpr int kPollMs = 8;
    static constexpr Uint64 kHoldMs = HoldPolicy::kHoldMs;
    static constexpr Uint64 kStillIdleMs = FrameCache::kIdleMs;
    static constexpr int kHoldFrames = HoldPolicy::kHoldFrames;
    static constexpr Uint64 kScreenshotWaitMs = 3000;
    static constexpr std::size_t kMinStillItems = 8;  // fewer still layers are not worth keeping
    // Seconds from a frame's start (its step included) after which no more texts are rendered,
    // pictures uploaded or sizes made in it: drawing a whole table can take ten more in software.
    static constexpr double kLoadBudget = 0.003;
    // Seconds from a frame's start until which a held or hidden frame draws a new scene's layers ahead.
    static constexpr double kBuildBudget = 0.004;

private:
    // What a Present does with its frame.
    enum class Outcome {
        Skip,       // nothing changed, or the last picture stays up: nothing drawn
        Hold,       // drawn but not shown: the kept layers ahead, or the frame to ask for its pictures
        Partial,    // the changed boxes repainted and shown
        OverStill,  // a full repaint over the kept layers
        Full,       // a full repaint
    };
    // What a Present came to.
    struct FrameEnd {
        Outcome outcome = Outcome::Skip;
        std::uint64_t hash = 0;  // of the frame drawn
        float repainted = 1;     // the share of the table repainted
    };
    // How far drawing the kept layers ahead came.
    enum class Ahead {
        Short,  // not all of them, or none were drawn ahead
        Ready,  // all of them, with every picture read
        Held,   // not all, and the last picture stays up meanwhile
    };

    explicit SdlBackend(Console& console);
    // The window's shape and the scene shown, as the engine has them now.
    void FollowEngine(Engine& engine, Uint64 now);
    // Takes in the pictures read and the texts rendered since the last frame; true when any came.
    bool TakeArrivals(Uint64 frameStart);
    // Decides what the frame needs (skip, hold, partial, over the kept layers, full) and draws it.
    FrameEnd DrawFrame(Engine& engine, HoldPolicy::Step step, bool arrived, Uint64 frameStart);
    // The boxes of the frame's items.
    void LayOut();
    // What changed since the frame shown; all of it where the window's pixels cannot be kept.
    DamageTracker::Damage Damaged(bool arrived);
    // Frames of a new scene held back, or whose sheet hides the table, draw the kept layers ahead.
    Ahead DrawAhead(const DamageTracker::Damage& damage, std::size_t cover, Uint64 frameStart);
    // Notes what the frame came to: what the window shows, and the figures the loop and tests read.
    void EndPresent(const FrameEnd& frame);
    // Items under `from` are only asked for, not drawn: an opaque sheet over the whole table hides them.
    void Draw(std::size_t from = 0);
    // Repaints the damaged boxes and shows just them (software renderer: the window keeps its pixels).
    void DrawDamaged(const std::vector<DamageRect>& rects);
    // A full repaint over a kept drawing of the items under the topmost large one that changed (a
    // fade over a still table costs the fade); the kept drawing is repainted only where its items
    // changed. `unchanged` leading items are the same as last frame's. Full when the kept
    // drawing was not worth it.
    Outcome DrawOverStill(std::size_t unchanged);
    // The count of leading items worth keeping drawn: those under the topmost item that changed
    // over a large part of the table, else the unchanged ones.
    std::size_t StillCut(std::size_t unchanged) const;
    // The last item that hides the whole table under it (a fade at its darkest); 0 when none.
    std::size_t CoverIndex() const;
    // Brings the kept layers to the first `cut` items (see FrameCache::Bring); true when they hold them all.
    bool UpdateStill(std::size_t cut, Uint64 deadline, bool rebuild = true, bool atLeastOne = true);
    // The window is of another shape than the table: bars beside it.
    bool HasBars() const;
    void HandleWindowEvent(int event, std::vector<InputEvent>& out);
    void HandleKey(int sym, int mod, bool repeat, std::vector<InputEvent>& out);

    Console* console_;  // the creator's until an engine is attached
    // Declared in the order they are made; destroyed the other way round.
    std::unique_ptr<SdlContext> context_;
    std::unique_ptr<SdlWindow> window_;
    std::unique_ptr<SdlText> text_;
    std::unique_ptr<SdlTextures> textures_;
    std::unique_ptr<SdlPainter> painter_;
    std::unique_ptr<SdlLetterbox> letterbox_;
    std::unique_ptr<SdlMixer> mixer_;
    DrawList drawList_;
    DamageRect table_{0, 0, 1080, 1920};  // the table's logical size, in the arrangement in use
    DamageTracker damage_{table_};
    std::vector<DamageRect> bounds_, shownBounds_;
    std::vector<SDL_Rect> pixelRects_;
    std::vector<std::uint64_t> shownHashes_;
    std::unique_ptr<FrameCache> cache_;  // the kept layers
    std::size_t itemsDrawn_ = 0;
    static constexpr float kLargeShare = 0.3f;         // an item changing over this share of the table is drawn over the kept layers
    HoldPolicy hold_;                                  // of a new scene's first frames
    bool incomplete_ = false;                          // the frame shown lacks pictures still being read
    std::unordered_set<std::uint64_t> inexactHashes_;  // the items shown without them
    PointerTracker pointer_;
    Engine* engine_ = nullptr;  // the engine last presented: hit tests need its scenes
    std::int64_t finger_ = -1;
    std::uint64_t shownHash_ = 0;
    bool stale_ = true;  // the window needs drawing whatever the scene holds
    bool skipped_ = false;
    bool partial_ = false;
    float repainted_ = 1;
    bool nativeWait_ = false;
    Uint32 wakeEvent_ = static_cast<Uint32>(-1);
    std::atomic<bool> wakeQueued_ = false;
    std::size_t presented_ = 0;
    Uint64 frameStart_ = 0;  // performance counter at BeginFrame; 0: Present came without one
};

}  // namespace vaults
