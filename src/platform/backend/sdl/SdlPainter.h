#pragma once
#include <SDL.h>

#include <cstdint>
#include <vector>

#include "platform/backend/sdl/DamageTracker.h"
#include "platform/backend/sdl/SdlDeleter.h"
#include "platform/backend/sdl/SdlText.h"
#include "platform/ui/DrawItem.h"

namespace vaults {

class SdlText;
class SdlTextures;

// Draws a frame's items with an SDL renderer set to the logical table size.
class SdlPainter {
public:
    // exactPixels: draw sprites from copies scaled to the pixels they cover (software renderer).
    SdlPainter(SDL_Renderer& renderer, SdlTextures& textures, SdlText& text, bool exactPixels)
        : renderer_(renderer), textures_(textures), text_(text), exactPixels_(exactPixels) {}

    // Reads the renderer's scale; once a frame, before Bounds and drawing.
    void Begin();
    void Draw(const std::vector<DrawItem>& items);
    // Draws the items whose boxes meet `area`: windows parked off the table cost nothing. What it
    // finds inexact adds to what the last ClearInexact left.
    void DrawCulled(const std::vector<DrawItem>& items, const std::vector<DamageRect>& bounds, const DamageRect& area, std::size_t from = 0,
                    std::size_t to = SIZE_MAX);
    // Repaints only `region` (table units): cleared, then every item whose box meets it, clipped to it.
    // Only items before `to` are drawn there.
    void DrawRegion(const std::vector<DrawItem>& items, const std::vector<DamageRect>& bounds, const DamageRect& region,
                    std::size_t to = SIZE_MAX);
    // Asks for the pictures of items [from, to) without drawing them: they are hidden this frame.
    void Prefetch(const std::vector<DrawItem>& items, std::size_t from, std::size_t to);
    // Items of the last drawing whose pictures were missing or stood in for (indices, in order).
    const std::vector<std::size_t>& inexact() const { return inexact_; }
    // Items drawn since the last Clear (indices; an item in two boxes comes twice).
    const std::vector<std::size_t>& drawn() const { return drawn_; }
    void ClearInexact() {
        inexact_.clear();
        drawn_.clear();
    }
    // The item will be drawn opaque over the whole table (a felt whose picture is in): nothing
    // under it shows, the window's old pixels neither.
    bool HidesTable(const DrawItem& item);
    // The box an item covers, with a margin for smoothing; empty when it draws nothing.
    DamageRect Bounds(const DrawItem& item);

    static constexpr int kMaxExact = 4096;

    // The clockwise pie from 12 o'clock covering `fill` of the rectangle, as a triangle fan.
    // Texture coordinates map the rectangle onto the whole texture.
    static void RadialFan(const DrawItem& item, float w, float h, SDL_Color color, std::vector<SDL_Vertex>& out, std::vector<int>& indices);

private:
    // False when the picture is not drawn as it should be yet (its file still being read).
    bool DrawPicture(const DrawItem& item);
    // A see-through plain rectangle as copies of a tile of its colour: in software, blending a
    // copy costs half of blending a fill. False when no tile can be had.
    bool FillSeeThrough(const SDL_FRect& dst, SDL_Color color);
    void DrawItemAt(const std::vector<DrawItem>& items, std::size_t i);
    // A picture of one colour, pw × ph output pixels from (x, y) (table units), as copies of a tile of it.
    void DrawTiles(SDL_Texture* tile, float x, float y, int pw, int ph, SDL_Color color);
    // Asks for the picture an item hidden or off the table will need when it shows, without drawing it.
    void Prefetch(const DrawItem& item);
    // False when the text waits to be rendered in a later frame.
    bool DrawText(const DrawItem& item);
    // Where a text, the input method's composition after it and the caret go, in table units.
    struct TextLayout {
        SdlText::Texture text, composing;
        bool deferred = false;
        float x = 0, w = 0, cw = 0, h = 0;  // left edge, the text's and the composition's widths
        float caretW = 0, caretH = 0;
    };
    TextLayout LayOut(const DrawItem& item);
    // A logical length that the renderer turns into exactly `pixels` pixels.
    float Exact(int pixels) const;
    // The drawn size of a picture in table units; zero when it has none.
    SDL_FPoint PictureSize(const DrawItem& item);

    SDL_Renderer& renderer_;
    SdlTextures& textures_;
    SdlText& text_;
    bool exactPixels_;
    float outputScale_ = 1;
    float tableW_ = 1080, tableH_ = 1920;  // the table's logical size, as the renderer is set
    float outputScaleX_ = 1;
    struct Tile {
        Uint32 rgb;
        SdlTexturePtr texture;
        std::uint64_t used;
    };
    std::vector<Tile> tiles_;  // a few colours: fades, dimmers, bars
    std::uint64_t tileClock_ = 0;
    static constexpr int kTileW = 256, kTileH = 64;
    static constexpr std::size_t kMaxTiles = 6;
    std::vector<SDL_Vertex> vertices_;
    std::vector<int> indices_;
    std::vector<std::size_t> inexact_;
    std::vector<std::size_t> drawn_;
};

}  // namespace vaults
