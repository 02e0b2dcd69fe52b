/*
 * Paints the window outside the table in two passes around the table's own drawing. Fill tiles the
 * first item's sprite outwards from the table, flipping every other tile; Cover later blends the
 * colour of each higher sheet that spans the table over the same bars. Both do their drawing in
 * raw output pixels, so they lift the renderer's logical size and put it back before they return.
 * The flipped tiles are kept between frames for as long as the source texture and its size stay
 * the same.
 */
#include "platform/backend/sdl/SdlLetterbox.h"

#include <algorithm>

#include "platform/backend/sdl/SdlTextures.h"
#include "platform/backend/sdl/SdlWindow.h"

namespace vaults {

namespace {

// Clamped before the cast, since a float outside a Uint8's range has no defined conversion; the
// added half rounds to nearest, so 0.5 gives 128.
Uint8 Byte(float v) { return static_cast<Uint8>(std::clamp(v, 0.0f, 1.0f) * 255 + 0.5f); }

}  // namespace

bool SdlLetterbox::CoversTable(const DrawItem& item) const {
    return CoversTable(item, static_cast<float>(window_.tableWidth()), static_cast<float>(window_.tableHeight()));
}

bool SdlLetterbox::CoversTable(const DrawItem& item, float kW, float kH) {
    // x and y are the item's centre and are compared exactly: on a 1080 by 1920 table only an item
    // centred on 540, 960 passes, though it may be larger than the table.
    return item.kind == DrawItem::Kind::Picture && item.rotation == 0 && !item.tilted && item.w >= kW && item.h >= kH && item.x == kW / 2 &&
           item.y == kH / 2 && !item.radial;
}

// Panels that dim or fade the whole table dim and fade the bars with it.
void SdlLetterbox::Cover(const std::vector<DrawItem>& items) {
    SDL_Renderer& r = window_.renderer();
    const SDL_Rect table = window_.TableInOutput();
    int ow = 0, oh = 0;
    SDL_GetRendererOutputSize(&r, &ow, &oh);
    if (items.size() < 2 || table.w <= 0 || table.h <= 0 || (table.w >= ow && table.h >= oh)) return;
    // The top and bottom bars take the full width and the side bars only the table's height, so
    // none overlap: a translucent sheet would darken a shared pixel twice.
    const SDL_Rect bars[4] = {{0, 0, ow, table.y},
                              {0, table.y + table.h, ow, oh - table.y - table.h},
                              {0, table.y, table.x, table.h},
                              {table.x + table.w, table.y, ow - table.x - table.w, table.h}};
    bool lifted = false;
    // Item 0 is the backdrop, which Fill has already laid under the bars.
    for (std::size_t i = 1; i < items.size(); ++i) {
        const DrawItem& item = items[i];
        if (!CoversTable(item) || item.color.a <= 0) continue;
        if (!lifted) {
            SDL_RenderSetLogicalSize(&r, 0, 0);
            lifted = true;
        }
        // Such a sheet is a plain colour (or a tinted blank sprite): its colour is what shows.
        SDL_SetRenderDrawBlendMode(&r, SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(&r, Byte(item.color.r), Byte(item.color.g), Byte(item.color.b), Byte(item.color.a));
        for (const SDL_Rect& bar : bars)
            if (bar.w > 0 && bar.h > 0) SDL_RenderFillRect(&r, &bar);
    }
    if (lifted) SDL_RenderSetLogicalSize(&r, window_.tableWidth(), window_.tableHeight());
}

// The bars beside a table of another shape than the window show the scene's backdrop (the
// felt), mirrored tile by tile outwards so it runs on past the table's edges without a seam.
void SdlLetterbox::Fill(const std::vector<DrawItem>& items) {
    if (items.empty()) return;
    const DrawItem& back = items.front();
    const bool backdrop = CoversTable(back) && back.sprite;
    SDL_Renderer& r = window_.renderer();
    const SDL_Rect table = window_.TableInOutput();
    int ow = 0, oh = 0;
    SDL_GetRendererOutputSize(&r, &ow, &oh);
    if (!backdrop || table.w <= 0 || table.h <= 0 || (table.w >= ow && table.h >= oh)) return;
    const SdlTextures::Texture tex = textures_.GetSized(*back.sprite, table.w, table.h);
    if (!tex.texture) return;
    // Tiles are placed in output pixels, so the logical mapping is lifted meanwhile.
    SDL_RenderSetLogicalSize(&r, 0, 0);
    // GetSized's texture is drawn at exactly the table's pixel size, so no scale may be left over.
    SDL_RenderSetScale(&r, 1, 1);
    SDL_RenderSetViewport(&r, nullptr);
    const SDL_Color tint = SDL_Color{static_cast<Uint8>(back.color.r * 255), static_cast<Uint8>(back.color.g * 255),
                                     static_cast<Uint8>(back.color.b * 255), 255};
    SDL_SetTextureColorMod(tex.texture, tint.r, tint.g, tint.b);
    SDL_SetTextureAlphaMod(tex.texture, 255);
    // The felt is opaque: copied, not blended, which is several times cheaper in software.
    SDL_BlendMode blend = SDL_BLENDMODE_NONE;
    // The texture is shared with other users of textures_, so its blend mode is remembered and put
    // back after the tiles.
    SDL_GetTextureBlendMode(tex.texture, &blend);
    SDL_SetTextureBlendMode(tex.texture, SDL_BLENDMODE_NONE);
    // Tiles needed on each side, rounded up: a table 608 wide at x 656 in a 1920 window gives 1263
    // / 608 = 2 both left and right, and a table at x 0 needs none on its left.
    const int left = (table.x + table.w - 1) / table.w, right = (ow - table.x - 1) / table.w;
    const int above = (table.y + table.h - 1) / table.h, below = (oh - table.y - 1) / table.h;
    for (int j = -above; j <= below; ++j)
        for (int i = -left; i <= right; ++i) {
            if (i == 0 && j == 0) continue;
            const SDL_Rect dst{table.x + i * table.w, table.y + j * table.h, table.w, table.h};
            int flip = SDL_FLIP_NONE;
            // A negative odd index leaves -1, which also counts as true, so both sides flip alike
            // and neighbouring tiles meet at the same edge.
            if (i % 2) flip |= SDL_FLIP_HORIZONTAL;
            if (j % 2) flip |= SDL_FLIP_VERTICAL;
            SDL_Texture* t = flip == SDL_FLIP_NONE ? tex.texture : Mirrored(tex.texture, table.w, table.h, flip);
            if (t) {
                // Set for each copy, because making a mirrored tile resets the source texture's
                // tint to white.
                SDL_SetTextureColorMod(t, tint.r, tint.g, tint.b);
                SDL_RenderCopy(&r, t, nullptr, &dst);
            } else {
                SDL_RenderCopyEx(&r, tex.texture, nullptr, &dst, 0, nullptr, static_cast<SDL_RendererFlip>(flip));
            }
        }
    SDL_SetTextureBlendMode(tex.texture, blend);
    SDL_RenderSetLogicalSize(&r, window_.tableWidth(), window_.tableHeight());
}

SDL_Texture* SdlLetterbox::Mirrored(SDL_Texture* tile, int w, int h, int flip) {
    if (tile != source_ || w != w_ || h != h_) {
        Clear();
        source_ = tile;
        w_ = w;
        h_ = h;
    }
    // The flips 1, 2 and 3 (both ways) map to slots 0 to 2; an unflipped tile must not be asked
    // for here.
    SdlTexturePtr& slot = mirrored_[flip - 1];
    if (slot) return slot.get();
    SDL_Renderer& r = window_.renderer();
    SdlTexturePtr made(SDL_CreateTexture(&r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h));
    if (!made) return nullptr;
    SDL_Texture* before = SDL_GetRenderTarget(&r);
    if (SDL_SetRenderTarget(&r, made.get()) != 0) return nullptr;
    // The copy is made untinted, as Fill tints it when drawing; a tint of 0.5 applied in both
    // places would come out as 0.25.
    SDL_SetTextureColorMod(tile, 255, 255, 255);
    SDL_BlendMode mode = SDL_BLENDMODE_NONE;
    SDL_GetTextureBlendMode(tile, &mode);
    SDL_SetTextureBlendMode(tile, SDL_BLENDMODE_NONE);
    SDL_RenderCopyEx(&r, tile, nullptr, nullptr, 0, nullptr, static_cast<SDL_RendererFlip>(flip));
    SDL_SetTextureBlendMode(tile, mode);
    SDL_SetRenderTarget(&r, before);
    SDL_SetTextureBlendMode(made.get(), SDL_BLENDMODE_NONE);  // the felt lets nothing through
    slot = std::move(made);
    return slot.get();
}

void SdlLetterbox::Clear() {
    for (auto& m : mirrored_) m.reset();
    // With no source the next Mirrored call cannot match, so the old size may stay.
    source_ = nullptr;
}

}  // namespace vaults
