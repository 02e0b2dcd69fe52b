#pragma once
#include <SDL.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/backend/sdl/SdlDeleter.h"

namespace vaults {

class Console;

// Text drawn with DejaVu Sans through SDL_ttf. Texts are rendered white once per (text, pixel size,
// weight) and tinted when drawn; the least recently drawn are let go past a bound, and those no
// frame has asked for in a while (a scene gone, a countdown's past values) before it.
class SdlText {
public:
    struct Texture {
        SDL_Texture* texture = nullptr;
        int w = 0, h = 0;
        bool deferred = false;  // not rendered yet: this frame's time for new texts is spent
    };

    SdlText(Console& console, SDL_Renderer& renderer, const std::string& assetsDir, std::size_t capacity = 256);

    bool available() const { return !regularPath_.empty(); }
    // A texture of the text at that pixel size; empty when the text cannot be drawn.
    Texture Get(std::string_view text, int pixelSize, bool bold, int align);
    // A white rendering of the text, for pictures drawn in code.
    SdlSurfacePtr RenderSurface(std::string_view text, int pixelSize, bool bold, int align = 0);
    void Clear();
    // New texts are rendered until `budget` seconds from `since` (a performance counter value; 0:
    // now) have passed this frame (budget 0: no bound); the rest wait for Pump. A scene's first
    // frame has dozens of labels to render.
    void BeginFrame(double budget, Uint64 since = 0);
    // Renders waiting texts within the frame's budget; true when any was.
    bool Pump();
    bool pending() const { return !deferred_.empty(); }
    void SetConsole(Console& console) { console_ = &console; }
    std::size_t size() const { return entries_.size(); }
    // Milliseconds that time the sweep of idle texts (SDL's clock unless set).
    void SetClock(std::function<std::uint64_t()> ms) { ms_ = std::move(ms); }

    static constexpr std::uint64_t kIdleMs = 2000;
    static constexpr std::uint64_t kSweepMs = 500;

    static constexpr std::size_t kMaxDeferred = 256;

private:
    struct Entry {
        std::string key;
        SdlTexturePtr texture;
        int w, h;
        std::uint64_t usedMs;  // the frame's time it was last asked for
    };
    void Sweep();
    // The weight's face, set to that size.
    TTF_Font* Font(int pixelSize, bool bold);
    // A text at that size first sets its face to it (or opens the face).
    bool Opens(int pixelSize, bool bold) const;
    std::string Fitted(TTF_Font* font, std::string_view text) const;
    // No time is left this frame for a text at that size to be rendered in.
    bool OverBudget(int pixelSize, bool bold) const;
    // The cached texture, else rendered now; over the frame's budget a text that may wait is queued.
    Texture Fetch(std::string_view text, int pixelSize, bool bold, int align, bool mayWait);
    Texture Render(std::string_view text, int pixelSize, bool bold, int align);
    struct Deferred {
        std::string text;
        int pixelSize;
        bool bold;
        int align;
    };

    Console* console_;
    SDL_Renderer& renderer_;
    std::string regularPath_, boldPath_;
    bool fakeBold_ = false;
    bool warned_ = false;
    std::size_t capacity_;
    int maxTexturePixels_ = 8192;  // each side; lowered to what the renderer takes
    struct Face {
        SdlFontPtr font;
        int size = 0;  // pixels it is set to
        bool failed = false;
    };
    std::array<Face, 2> faces_;  // regular, bold
    std::list<Entry> entries_;   // most recently drawn first
    std::unordered_map<std::string, std::list<Entry>::iterator> index_;
    std::string key_;
    std::vector<Deferred> deferred_;
    double budget_ = 0;
    Uint64 frameStart_ = 0;
    std::function<std::uint64_t()> ms_ = [] { return static_cast<std::uint64_t>(SDL_GetTicks64()); };
    std::uint64_t nowMs_ = 0, sweptMs_ = 0;
    // Seconds the last text took to render, with its face opened or resized and without; guesses until timed.
    double openCost_ = 0.0015, textCost_ = 0.0003;
};

}  // namespace vaults
