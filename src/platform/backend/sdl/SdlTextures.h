#pragma once
#include <SDL.h>

#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

#include "platform/backend/sdl/ImageDecoder.h"
#include "platform/backend/sdl/SdlDeleter.h"
#include "platform/core/Sprite.h"

namespace vaults {

class Console;
class SdlText;

// Sprite textures by sprite. Files are read on the decoder's threads the first time a sprite is
// asked for; until then the sprite has no texture and the frame is drawn without it. A sprite
// without a file (or whose file fails) is drawn as a rounded tile bearing its name.
// For the software renderer a sprite is also had scaled to the exact pixels it covers (copying
// unscaled is several times cheaper than stretching every frame); a large picture is then kept
// only at the sizes it is drawn at, a small one also at its own size to make new sizes from.
// Every image is held once: no decoded pixels beside its textures. Pictures the new scene does not
// ask for are let go after its first frame, and the scaled copies share a bound. A large picture
// keeps only the size it was last drawn at once its other sizes go unasked for, and the heap's
// freed pages then go back to the system. Off the table (a parked window) a large picture is held
// as a stand-in of half its size, and the sizes earlier scenes drew of it go once that is in.
class SdlTextures {
public:
    struct Texture {
        SDL_Texture* texture = nullptr;
        int w = 0, h = 0;
        bool opaque = false;  // no pixel lets anything through
        bool exact = true;    // false: another size of the sprite, standing in while the right one is made
        bool tile = false;    // a picture of one colour: a tile of it (w × h), laid over the size asked
    };

    // scaledCopies: the software renderer's exact-size copies. wake: called from the decoder's
    // threads when a picture is ready.
    SdlTextures(Console& console, SDL_Renderer& renderer, SdlText& text, bool scaledCopies, std::function<void()> wake = {});

    // The sprite at its own size; empty while it is being read.
    Texture Get(const Sprite& sprite);
    // The sprite scaled to w × h pixels and turned clockwise by `degrees` about its centre (the
    // texture then covers the turned picture's box). While that is being made: another texture
    // of the sprite (exact false), or empty. ahead: asked for a sprite off the table (a parked
    // window); a large picture is then read only as a stand-in of half the size, once, which
    // shows while its right size is read when it comes on the table.
    Texture GetSized(const Sprite& sprite, int w, int h, float degrees = 0, bool ahead = false);
    // Uploads and new sizes made on the main loop stop for this frame once `budget` seconds from
    // `since` (a performance counter value) have passed; budget 0: no bound. New sizes then are
    // made on the decoder, and arrivals wait for the next frame.
    void BeginFrame(double budget, Uint64 since);
    // Makes textures of the pictures read since, within the frame's budget (one at least). True when any arrived.
    bool Pump();
    // Pictures asked for and not yet had.
    bool loading() const { return !jobs_.empty(); }
    // A scene was loaded; pictures its first drawn frame does not ask for are freed after it.
    void SceneChanged();
    // Once a frame; drew: the frame was drawn (not held or skipped).
    void EndFrame(bool drew);
    void Clear();
    void SetConsole(Console& console) { console_ = &console; }
    // Milliseconds that time the sweep of idle sizes (SDL's clock unless set).
    void SetClock(std::function<std::uint64_t()> ms) { ms_ = std::move(ms); }
    std::size_t size() const { return cache_.size(); }
    std::size_t bytes() const;

    static constexpr std::size_t kSizesPerSprite = 4;
    // Pictures up to this many bytes keep their own size in the software renderer, to scale from at once.
    static constexpr std::size_t kSmallBytes = 256 * 1024;
    static constexpr std::size_t kScaledBudget = 16u << 20;
    // Sizes of a large picture no frame has asked for in this many milliseconds (windows parked off
    // the table, sizes a scene used once) are let go, but for its latest, which stands in when it is back.
    static constexpr std::uint64_t kIdleMs = 2000;
    static constexpr std::uint64_t kSweepMs = 500;
    // Pictures this small are read at their own size first: one of a single colour (a dimmer) is
    // then drawn as tiles of it, and no copy the size of the table is made.
    static constexpr std::size_t kTinyBytes = 16 * 16 * 4;
    static constexpr int kTileW = 256, kTileH = 64;

private:
    struct Sized {
        int w, h;
        int angle;  // quarter degrees
        SdlTexturePtr texture;
        int tw, th;            // the texture's own size (larger than w × h when turned)
        std::uint64_t used;    // frame last drawn (or asked for, when small)
        std::uint64_t seenMs;  // when last asked for
        bool standIn = false;  // a large picture's small copy, kept while it is off the table
    };
    struct Pending {
        int w, h, angle;  // 0 × 0: the own size
        std::uint64_t job;
        bool standIn = false;
    };
    struct Entry {
        SdlTexturePtr texture;  // at its own size
        int w = 0, h = 0;
        bool opaque = false;
        bool failed = false;  // reported once; drawn as a name tile
        bool looked = false;  // a tiny picture's own size was looked at for a single colour
        SdlTexturePtr tile;   // a tile of that colour
        std::vector<Sized> sized;
        std::vector<Pending> pending;
        std::uint64_t used = 0;  // frame last asked for
    };
    Entry& Find(const Sprite& sprite);
    void Request(Entry& e, const Sprite& sprite, int w, int h, int angle, bool standIn = false);
    void Arrive(ImageDecoder::Done done);
    void Fail(Entry& e, const Sprite& sprite, const std::string& why);
    SdlTexturePtr Upload(SDL_Surface& surface);
    Texture Keep(Entry& e, int w, int h, int angle, SdlSurfacePtr picture, bool opaque, bool standIn = false);
    Texture AnyOf(const Entry& e) const;
    // Once a large picture's stand-in is in, its sizes no frame of this scene has drawn go; the bytes freed.
    std::size_t DropParked(Entry& e);
    void LimitScaled();
    // Lets idle sizes go; the bytes freed.
    std::size_t Sweep();
    SdlSurfacePtr Placeholder(const Sprite& sprite);
    // A tile of the picture's colour when all its pixels are the same; null otherwise.
    SdlTexturePtr TileOf(SDL_Surface& picture);
    bool OverBudget() const;

    Console* console_;
    SDL_Renderer& renderer_;
    SdlText& text_;
    bool scaledCopies_;
    std::uint64_t clock_ = 0;  // frames
    std::uint64_t nowMs_ = 0;  // at the last frame's end
    std::uint64_t sweptMs_ = 0;
    std::function<std::uint64_t()> ms_ = [] { return static_cast<std::uint64_t>(SDL_GetTicks64()); };
    std::size_t freed_ = 0;  // bytes of pictures let go since the heap was last trimmed
    std::uint64_t nextJob_ = 1;
    std::uint64_t sceneFrame_ = 0;  // frame of the last scene change
    bool evictPending_ = false;
    double budget_ = 0;
    Uint64 budgetFrom_ = 0;
    std::unordered_map<const Sprite*, Entry> cache_;
    std::unordered_map<std::uint64_t, const Sprite*> jobs_;
    ImageDecoder decoder_;
};

}  // namespace vaults
