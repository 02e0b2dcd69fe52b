/*
 * Draws a list of items through an SDL renderer: pictures, flat rectangles, radial fills and text,
 * measured in table units but fitted to whole output pixels. Begin reads the renderer's scale and
 * logical size, on which the later pixel sums rest, so it comes first and again after either
 * changes. Drawing goes through DrawItemAt to DrawPicture or DrawText, and an item whose final
 * texture is not there yet is noted in inexact_. PictureSize and LayOut serve both Bounds and the
 * drawing, so the boxes used for culling agree with what is drawn.
 */
#include "platform/backend/sdl/SdlPainter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/backend/sdl/SdlLetterbox.h"
#include "platform/backend/sdl/SdlText.h"
#include "platform/backend/sdl/SdlTextures.h"
#include "platform/backend/sdl/SdlWindow.h"

namespace vaults {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// Clamped before scaling, so a colour outside 0 to 1 cannot wrap round; 0.5 gives 127.5, rounded
// to 128.
Uint8 Byte(float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); }

SDL_Color ToSdl(const Color& c) { return SDL_Color{Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a)}; }

SDL_RendererFlip Flip(const DrawItem& item) {
    int f = SDL_FLIP_NONE;
    if (item.flipX) f |= SDL_FLIP_HORIZONTAL;
    if (item.flipY) f |= SDL_FLIP_VERTICAL;
    return static_cast<SDL_RendererFlip>(f);
}

// How an item turns about its centre: where its own x and y axes land on the table.
struct Turn {
    // The point turned about, in table units.
    SDL_FPoint c{};
    float ux = 1, uy = 0, vx = 0, vy = 1;
    // Lets Blit take the plain copy and DrawPicture the plain fill, so it may be true only while
    // the axes are the identity.
    bool none = true;

    SDL_FPoint operator()(SDL_FPoint p) const {
        if (none) return p;
        // The offset from the centre is rebuilt along the turned axes. At 90 degrees u is (0, 1)
        // and v is (-1, 0), so a point 10 right of the centre lands 10 below it.
        const float dx = p.x - c.x, dy = p.y - c.y;
        return {c.x + dx * ux + dy * vx, c.y + dx * uy + dy * vy};
    }
};

// The item's turn: an angle clockwise on a y-down table, or its projection out of the plane.
Turn TurnOf(const DrawItem& item) {
    Turn t;
    t.c = {item.x, item.y};
    // A tilt wins: the item's rotation is not added to its projected axes.
    if (item.tilted) {
        t = {t.c, item.ux, item.uy, item.vx, item.vy, false};
    } else if (item.rotation != 0) {
        const float a = item.rotation * kPi / 180, s = std::sin(a), k = std::cos(a);
        t = {t.c, k, s, -s, k, false};
    }
    return t;
}

// A texture on a quad, its corners turned. Drawn as two triangles: every renderer does those
// well, where turned copies are slow in software.
void Quad(SDL_Renderer& r, SDL_Texture* t, const SDL_FRect& dst, const Turn& turn, SDL_RendererFlip flip, SDL_Color color) {
    // A flip swaps the texture coordinates and leaves the corners where they are, so it happens in
    // the picture's own axes, before the turn.
    const float u0 = (flip & SDL_FLIP_HORIZONTAL) ? 1.0f : 0.0f, u1 = 1 - u0;
    const float v0 = (flip & SDL_FLIP_VERTICAL) ? 1.0f : 0.0f, v1 = 1 - v0;
    const SDL_Vertex quad[4] = {
        {turn({dst.x, dst.y}), color, {u0, v0}},
        {turn({dst.x + dst.w, dst.y}), color, {u1, v0}},
        {turn({dst.x + dst.w, dst.y + dst.h}), color, {u1, v1}},
        {turn({dst.x, dst.y + dst.h}), color, {u0, v1}},
    };
    // Both triangles share the diagonal from corner 0 to corner 2, so they meet without a seam.
    const int order[6] = {0, 1, 2, 0, 2, 3};
    if (t) {
        // The vertices carry the tint.
        SDL_SetTextureColorMod(t, 255, 255, 255);
        SDL_SetTextureAlphaMod(t, 255);
    }
    SDL_RenderGeometry(&r, t, quad, 4, order, 6);
}

// A tinted copy; the plain one where no turn or flip is asked for, the fast path everywhere.
void Blit(SDL_Renderer& r, SDL_Texture* t, const SDL_FRect& dst, const Turn& turn, SDL_RendererFlip flip, SDL_Color color) {
    if (turn.none && flip == SDL_FLIP_NONE) {
        // A plain copy has no vertices to carry the colour, so the tint goes on the texture and
        // stays there until the next draw sets it.
        SDL_SetTextureColorMod(t, color.r, color.g, color.b);
        SDL_SetTextureAlphaMod(t, color.a);
        SDL_RenderCopyF(&r, t, nullptr, &dst);
        return;
    }
    Quad(r, t, dst, turn, flip, color);
}

// The box of a w × h rectangle at (x, y), its corners turned.
DamageRect TurnedBox(float x, float y, float w, float h, const Turn& turn) {
    const SDL_FPoint corners[4] = {turn({x, y}), turn({x + w, y}), turn({x + w, y + h}), turn({x, y + h})};
    // Starts from a real corner, not from zero, which would stretch the box to the table's origin.
    // A 100 × 20 rectangle turned 90 degrees about its middle gives a 20 × 100 box.
    DamageRect box{corners[0].x, corners[0].y, corners[0].x, corners[0].y};
    for (const SDL_FPoint& p : corners) {
        box.x0 = std::min(box.x0, p.x);
        box.y0 = std::min(box.y0, p.y);
        box.x1 = std::max(box.x1, p.x);
        box.y1 = std::max(box.y1, p.y);
    }
    return box;
}

}  // namespace

void SdlPainter::Begin() {
    float sx = 1, sy = 1;
    SDL_RenderGetScale(&renderer_, &sx, &sy);
    // Later sums divide by both scales, so a scale that is not positive becomes 1.
    outputScale_ = sy > 0 ? sy : 1;
    outputScaleX_ = sx > 0 ? sx : 1;
    int w = 0, h = 0;
    SDL_RenderGetLogicalSize(&renderer_, &w, &h);
    // SDL reports 0 × 0 when no logical size is set; the table then keeps the size it had.
    if (w > 0 && h > 0) tableW_ = static_cast<float>(w), tableH_ = static_cast<float>(h);
}

// Fills a rectangle with copies of a one-colour tile. False means that the tile could not be made
// and nothing was drawn, so the caller must fill some other way; a rectangle wholly off the table
// counts as done.
bool SdlPainter::FillSeeThrough(const SDL_FRect& dst, SDL_Color color) {
    // The key leaves alpha out, so one tile serves a colour at every opacity: (255, 128, 0) is
    // 0xFF8000 whether faint or strong.
    const Uint32 rgb = static_cast<Uint32>(color.r) << 16 | static_cast<Uint32>(color.g) << 8 | color.b;
    auto tile = std::find_if(tiles_.begin(), tiles_.end(), [rgb](const Tile& t) { return t.rgb == rgb; });
    if (tile == tiles_.end()) {
        // No alpha channel: SDL blends a copy with a constant alpha on its fast path.
        SdlTexturePtr made(SDL_CreateTexture(&renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STATIC, kTileW, kTileH));
        if (!made) return false;
        std::vector<Uint32> pixels(static_cast<std::size_t>(kTileW) * kTileH, rgb);
        if (SDL_UpdateTexture(made.get(), nullptr, pixels.data(), kTileW * 4) != 0) return false;
        // The tile used longest ago makes room before the new one goes in, which keeps the list
        // within kMaxTiles.
        if (tiles_.size() >= kMaxTiles)
            tiles_.erase(std::min_element(tiles_.begin(), tiles_.end(), [](const Tile& a, const Tile& b) { return a.used < b.used; }));
        tiles_.push_back(Tile{rgb, std::move(made), 0});
        // Erasing and adding both invalidate iterators, so the tile is looked up afresh.
        tile = tiles_.end() - 1;
    }
    // A counter stands in for time: a higher number means a later use, which is what the eviction
    // compares.
    tile->used = ++tileClock_;
    SDL_Texture* t = tile->texture.get();
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureColorMod(t, 255, 255, 255);
    // The tile's pixels have no alpha, so all the transparency comes from here.
    SDL_SetTextureAlphaMod(t, color.a);
    // In whole output pixels, cut the way SDL cuts a fill, so the tiles neither gap nor overlap.
    const float sx = outputScaleX_, sy = outputScale_;
    // Cut to the table first, so no copies are spent outside it and the pixel positions below are
    // never negative.
    const float x0 = std::max(dst.x, 0.0f), y0 = std::max(dst.y, 0.0f);
    const float x1 = std::min(dst.x + dst.w, tableW_);
    const float y1 = std::min(dst.y + dst.h, tableH_);
    if (x1 <= x0 || y1 <= y0) return true;
    const int px = static_cast<int>(x0 * sx), py = static_cast<int>(y0 * sy);
    // At least one pixel each way, so a thin line does not vanish: 0.4 units at scale 0.5 is 0.2
    // pixels, which would be cut to 0.
    const int pw = std::max(static_cast<int>((x1 - x0) * sx), 1), ph = std::max(static_cast<int>((y1 - y0) * sy), 1);
    for (int ty = 0; ty < ph; ty += kTileH)
        for (int tx = 0; tx < pw; tx += kTileW) {
            // The last column and row take only what is left, since overlapping see-through tiles
            // would show as darker or denser bands.
            const int w = std::min(kTileW, pw - tx), h = std::min(kTileH, ph - ty);
            const SDL_Rect src{0, 0, w, h};
            // The quarter pixel keeps the way back from falling short. Pixel 100 at scale 0.5 is
            // sent as 200.5 units, which SDL scales to 100.25 and cuts to 100; a bare 200 could
            // come back just under and land on 99.
            const SDL_FRect to{(static_cast<float>(px + tx) + 0.25f) / sx, (static_cast<float>(py + ty) + 0.25f) / sy,
                               (static_cast<float>(w) + 0.25f) / sx, (static_cast<float>(h) + 0.25f) / sy};
            SDL_RenderCopyF(&renderer_, t, &src, &to);
        }
    return true;
}

// Covers pw × ph output pixels from (x, y) with repeated copies of one tile. The blend mode is the
// caller's to set beforehand.
void SdlPainter::DrawTiles(SDL_Texture* tile, float x, float y, int pw, int ph, SDL_Color color) {
    SDL_SetTextureColorMod(tile, color.r, color.g, color.b);
    SDL_SetTextureAlphaMod(tile, color.a);
    // The output pixels a copy of the whole size would cover, cut as the renderer cuts it; what
    // lies left of or above the table is under the bars, which are drawn over it anyway.
    const float sx = outputScaleX_, sy = outputScale_;
    const int px = static_cast<int>(x * sx), py = static_cast<int>(y * sy);
    // Starts at the first pixel on the table: with py at -30 the loop begins at 30, so the first
    // row of copies lands on output row 0.
    for (int ty = std::max(0, -py); ty < ph; ty += SdlTextures::kTileH)
        for (int tx = std::max(0, -px); tx < pw; tx += SdlTextures::kTileW) {
            const int w = std::min(SdlTextures::kTileW, pw - tx), h = std::min(SdlTextures::kTileH, ph - ty);
            const SDL_Rect src{0, 0, w, h};
            const SDL_FRect to{(static_cast<float>(px + tx) + 0.25f) / sx, (static_cast<float>(py + ty) + 0.25f) / sy,
                               (static_cast<float>(w) + 0.25f) / sx, (static_cast<float>(h) + 0.25f) / sy};
            SDL_RenderCopyF(&renderer_, tile, &src, &to);
        }
}

void SdlPainter::Draw(const std::vector<DrawItem>& items) {
    // Only a whole draw starts afresh here; DrawCulled and DrawRegion make no such call, as they
    // may each draw just a part of the list.
    ClearInexact();
    for (std::size_t i = 0; i < items.size(); ++i) DrawItemAt(items, i);
}

// The boxes run parallel to the items, so there must be one for each index drawn. Items outside
// the area are not drawn but still have their pictures asked for, so that these can be ready when
// the items come into view.
void SdlPainter::DrawCulled(const std::vector<DrawItem>& items, const std::vector<DamageRect>& bounds, const DamageRect& area,
                            std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < std::min(to, items.size()); ++i) {
        if (bounds[i].Intersects(area))
            DrawItemAt(items, i);
        else
            Prefetch(items[i]);
    }
}

void SdlPainter::Prefetch(const DrawItem& item) {
    // Text is not fetched ahead, and a flat rectangle has nothing to fetch.
    if (item.kind != DrawItem::Kind::Picture || !item.sprite) return;
    const SDL_FPoint size = PictureSize(item);
    // Size and conditions mirror DrawPicture's. If the two drifted apart, this would fetch a copy
    // that the drawing never asks for.
    const int pw = static_cast<int>(std::lround(size.x * outputScale_)), ph = static_cast<int>(std::lround(size.y * outputScale_));
    if (exactPixels_ && !item.tilted && !item.radial && !item.flipX && !item.flipY && pw > 0 && ph > 0 && pw <= kMaxExact &&
        ph <= kMaxExact)
        // Hidden on the table (under a sheet, or held) it is read as drawn; only off the table a stand-in will do.
        textures_.GetSized(*item.sprite, pw, ph, item.rotation, !Bounds(item).Intersects(DamageRect{0, 0, tableW_, tableH_}));
    else
        textures_.Get(*item.sprite);
}

void SdlPainter::DrawItemAt(const std::vector<DrawItem>& items, std::size_t i) {
    // Noted whether or not the result is final, so an index can stand in both drawn_ and inexact_.
    drawn_.push_back(i);
    if (!(items[i].kind == DrawItem::Kind::Text ? DrawText(items[i]) : DrawPicture(items[i]))) inexact_.push_back(i);
}

void SdlPainter::Prefetch(const std::vector<DrawItem>& items, std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < std::min(to, items.size()); ++i) Prefetch(items[i]);
}

// Repaints one region from scratch: clip, black, then each item touching it in list order, so that
// see-through items blend over the same things as in a full draw.
void SdlPainter::DrawRegion(const std::vector<DrawItem>& items, const std::vector<DamageRect>& bounds, const DamageRect& region,
                            std::size_t to) {
    // Widened outwards to whole units, as a clip takes integers: from 10.3 to 20.2 becomes x 10
    // and width 11, reaching 21.
    const SDL_Rect clip{static_cast<int>(std::floor(region.x0)), static_cast<int>(std::floor(region.y0)),
                        static_cast<int>(std::ceil(region.x1) - std::floor(region.x0)),
                        static_cast<int>(std::ceil(region.y1) - std::floor(region.y0))};
    SDL_RenderSetClipRect(&renderer_, &clip);
    // Without blending the black replaces the old pixels outright, so nothing see-through is
    // blended twice.
    SDL_SetRenderDrawBlendMode(&renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(&renderer_, 0, 0, 0, 255);
    const SDL_FRect all{static_cast<float>(clip.x), static_cast<float>(clip.y), static_cast<float>(clip.w), static_cast<float>(clip.h)};
    SDL_RenderFillRectF(&renderer_, &all);
    for (std::size_t i = 0; i < std::min(to, items.size()); ++i)
        if (bounds[i].Intersects(region)) DrawItemAt(items, i);
    // The clip stays on the renderer until it is taken off, and would cut whatever is drawn next.
    SDL_RenderSetClipRect(&renderer_, nullptr);
}

// True only when nothing beneath the item can show through. Each doubtful case answers false,
// which costs some drawing but leaves no hole.
bool SdlPainter::HidesTable(const DrawItem& item) {
    if (!SdlLetterbox::CoversTable(item, tableW_, tableH_) || item.color.a < 1) return false;
    if (!item.sprite) return true;
    const SDL_FPoint size = PictureSize(item);
    // A picture that keeps its shape can be smaller than its item: 1000 × 1000 in a 1080 × 1920
    // item is shown at 1080 × 1080 and leaves bands uncovered.
    if (size.x < tableW_ || size.y < tableH_) return false;
    const int pw = static_cast<int>(std::lround(size.x * outputScale_)), ph = static_cast<int>(std::lround(size.y * outputScale_));
    const SdlTextures::Texture t = exactPixels_ && !item.flipX && !item.flipY && pw <= kMaxExact && ph <= kMaxExact
                                       ? textures_.GetSized(*item.sprite, pw, ph)
                                       : textures_.Get(*item.sprite);
    return t.texture && t.exact && t.opaque;
}

// The size a picture is shown at, in table units. A flat rectangle simply has its item's size.
SDL_FPoint SdlPainter::PictureSize(const DrawItem& item) {
    float w = item.w, h = item.h;
    if (!item.sprite) return {w, h};
    // The size the file declares: known before the picture is read.
    float sw = static_cast<float>(item.sprite->width), sh = static_cast<float>(item.sprite->height);
    if (sw <= 0 || sh <= 0) {
        // Only for a sprite that declares no size, as this asks for the texture itself.
        const SdlTextures::Texture t = textures_.Get(*item.sprite);
        sw = static_cast<float>(t.w);
        sh = static_cast<float>(t.h);
    }
    if (w <= 0 && h <= 0) {
        w = sw;
        h = sh;
    }
    if (item.preserveAspect && sw > 0 && sh > 0) {
        // The tighter side decides: a 200 × 100 picture in a 100 × 100 item has ratios 0.5 and 1,
        // and is shown at 100 × 50.
        const float fit = std::min(w / sw, h / sh);
        w = sw * fit;
        h = sh * fit;
    }
    return {w, h};
}

// The box an item can touch, in table units, turn included; an item with nothing to show gives a
// default box. It must not come out too small, or culling would skip an item that is partly in
// view.
DamageRect SdlPainter::Bounds(const DrawItem& item) {
    DamageRect box;
    if (item.kind == DrawItem::Kind::Text) {
        const TextLayout t = LayOut(item);
        if (t.deferred) {
            // Not rendered yet: a box the text cannot outgrow, about its object.
            const std::size_t chars = item.text.size() + item.composing.size() + 1;
            const float w = std::max(item.w, item.fontSize * 0.75f * static_cast<float>(chars));
            const float h =
                std::max(item.h, item.fontSize * 1.5f * static_cast<float>(1 + std::count(item.text.begin(), item.text.end(), '\n')));
            box = TurnedBox(item.x - w, item.y - h / 2, 2 * w, h, TurnOf(item));
            const float margin = 3 / outputScale_;
            return {box.x0 - margin, box.y0 - margin, box.x1 + margin, box.y1 + margin};
        }
        const float w = t.w + t.cw + (item.caret ? 2 * t.caretW : 0), h = std::max(t.h, t.caretH);
        if (w <= 0) return {};
        // DrawText sets the shadow two output pixels right and down, so the box grows by as much.
        const float shadow = item.shadow ? 2 / outputScale_ : 0;
        box = TurnedBox(t.x, item.y - h / 2, w + shadow, h + shadow, TurnOf(item));
    } else {
        const SDL_FPoint size = PictureSize(item);
        if (size.x <= 0 || size.y <= 0) return {};
        box = TurnedBox(item.x - size.x / 2, item.y - size.y / 2, size.x, size.y, TurnOf(item));
    }
    // Smoothing and rounding reach a pixel or two past the exact box.
    const float margin = 3 / outputScale_;
    return {box.x0 - margin, box.y0 - margin, box.x1 + margin, box.y1 + margin};
}

// Builds the filled part of a radial picture as a fan of triangles: vertex 0 is the centre, the
// rest run clockwise along the rim from the top. An item without area leaves both lists empty.
void SdlPainter::RadialFan(const DrawItem& item, float w, float h, SDL_Color color, std::vector<SDL_Vertex>& out,
                           std::vector<int>& indices) {
    out.clear();
    indices.clear();
    const float hw = w / 2, hh = h / 2;
    if (hw <= 0 || hh <= 0) return;
    const Turn turn = TurnOf(item);
    auto vertex = [&](float dx, float dy) {
        // The texture position comes from the offset before the turn, so the picture turns with
        // its item and is uncovered, not squeezed, as the fill grows.
        const float u = 0.5f + dx / w, v = 0.5f + dy / h;
        const SDL_FPoint p = turn({item.x + dx, item.y + dy});
        out.push_back(SDL_Vertex{p, color, {item.flipX ? 1 - u : u, item.flipY ? 1 - v : v}});
    };
    // The point where a ray at angle a (clockwise from up) leaves the rectangle.
    auto edge = [&](float a) {
        const float dx = std::sin(a), dy = -std::cos(a);
        // The nearer side stops the ray. A ray along an axis never meets the sides parallel to it,
        // so those count as endlessly far instead of dividing by zero; straight up gives hh, the
        // middle of the top edge.
        const float t = std::min(std::abs(dx) > 1e-6f ? hw / std::abs(dx) : 1e30f, std::abs(dy) > 1e-6f ? hh / std::abs(dy) : 1e30f);
        vertex(dx * t, dy * t);
    };
    const float end = 2 * kPi * std::clamp(item.fill, 0.0f, 1.0f);
    // The arguments are swapped from the usual order because angles here start at up, not right; a
    // square gives 45 degrees.
    const float corner = std::atan2(hw, hh);  // angle of the top-right corner
    const float corners[] = {corner, kPi - corner, kPi + corner, 2 * kPi - corner};
    vertex(0, 0);
    edge(0);
    // Corners already passed need a vertex of their own, or a triangle would cut straight across
    // them. Their rising order keeps the rim in sequence: a square filled to 0.5 has top, two
    // right corners and bottom, which makes three triangles.
    for (float c : corners)
        if (c < end) edge(c);
    edge(end);
    for (int i = 1; i + 1 < static_cast<int>(out.size()); ++i) {
        indices.push_back(0);
        indices.push_back(i);
        indices.push_back(i + 1);
    }
}

float SdlPainter::Exact(int pixels) const {
    // Renderers cut or round a scaled length to whole pixels; a quarter pixel over survives both.
    return (static_cast<float>(pixels) + 0.25f) / outputScale_;
}

bool SdlPainter::DrawPicture(const DrawItem& item) {
    const SDL_Color color = ToSdl(item.color);
    SDL_Texture* texture = nullptr;
    bool opaque = false;
    const SDL_FPoint size = PictureSize(item);
    const float w = size.x, h = size.y;
    if (item.sprite) {
        if (w <= 0 || h <= 0) return true;
        // Turned copies are made in the plane only: a tilted picture is drawn as projected geometry.
        if (exactPixels_ && !item.tilted && !item.radial && !item.flipX && !item.flipY) {
            const int pw = static_cast<int>(std::lround(w * outputScale_)), ph = static_cast<int>(std::lround(h * outputScale_));
            // A picture that rounds to no pixels, or is larger than kMaxExact, goes the stretched
            // way below.
            if (pw > 0 && ph > 0 && pw <= kMaxExact && ph <= kMaxExact) {
                const SdlTextures::Texture exact = textures_.GetSized(*item.sprite, pw, ph, item.rotation);
                if (!exact.texture) return false;
                if (exact.tile) {
                    // Blending is dropped only if both the picture and its tint are fully opaque.
                    SDL_SetTextureBlendMode(exact.texture, exact.opaque && color.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
                    DrawTiles(exact.texture, item.x - Exact(pw) / 2, item.y - Exact(ph) / 2, pw, ph, color);
                    return true;
                }
                if (exact.exact) {
                    // Already scaled and turned: copied straight, centred where the picture stands.
                    const SDL_FRect dst{item.x - Exact(exact.w) / 2, item.y - Exact(exact.h) / 2, Exact(exact.w), Exact(exact.h)};
                    SDL_SetTextureBlendMode(exact.texture, exact.opaque && color.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
                    // The empty turn matters: the rotation is already in the copy, and TurnOf
                    // would apply it a second time.
                    Blit(renderer_, exact.texture, dst, Turn{}, SDL_FLIP_NONE, color);
                    return true;
                }
                // Another size stands in, stretched, until the exact copy is made.
                const SDL_FRect dst{item.x - w / 2, item.y - h / 2, w, h};
                SDL_SetTextureBlendMode(exact.texture, SDL_BLENDMODE_BLEND);
                Blit(renderer_, exact.texture, dst, TurnOf(item), SDL_FLIP_NONE, color);
                return false;
            }
        }
        const SdlTextures::Texture t = textures_.Get(*item.sprite);
        if (!t.texture) return false;
        texture = t.texture;
        opaque = t.opaque;
    }
    if (w <= 0 || h <= 0) return true;

    // A full radial item needs no fan and goes on as an ordinary picture.
    if (item.radial && item.fill < 1) {
        RadialFan(item, w, h, color, vertices_, indices_);
        if (texture) {
            SDL_SetTextureColorMod(texture, 255, 255, 255);
            SDL_SetTextureAlphaMod(texture, 255);
            SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
        }
        SDL_RenderGeometry(&renderer_, texture, vertices_.data(), static_cast<int>(vertices_.size()), indices_.data(),
                           static_cast<int>(indices_.size()));
        return true;
    }
    const SDL_FRect dst{item.x - w / 2, item.y - h / 2, w, h};
    if (texture) {
        // Blending a picture that hides what is under it anyway is wasted work.
        SDL_SetTextureBlendMode(texture, opaque && color.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        Blit(renderer_, texture, dst, TurnOf(item), Flip(item), color);
        return true;
    }
    const Turn turn = TurnOf(item);
    if (color.a == 0) return true;
    // When the tiles cannot be made, the ordinary fill below does the work.
    if (exactPixels_ && turn.none && color.a < 255 && FillSeeThrough(dst, color)) return true;
    // Set ahead of both branches, since geometry without a texture also blends by the renderer's
    // draw mode.
    SDL_SetRenderDrawBlendMode(&renderer_, color.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(&renderer_, color.r, color.g, color.b, color.a);
    if (turn.none) {
        SDL_RenderFillRectF(&renderer_, &dst);
        return true;
    }
    Quad(renderer_, nullptr, dst, turn, SDL_FLIP_NONE, color);
    return true;
}

// Measures and places a text item without drawing it. A size stays 0 where there is no text or no
// texture yet, so a deferred layout must not be used for positions.
SdlPainter::TextLayout SdlPainter::LayOut(const DrawItem& item) {
    // Rendered at the window's pixel size, so text stays sharp at any window size.
    const int pixels = std::clamp(static_cast<int>(std::lround(item.fontSize * outputScale_)), 1, 1024);
    const int align = item.align == Label::Align::Left ? 0 : item.align == Label::Align::Center ? 1 : 2;
    TextLayout t;
    if (!item.text.empty()) {
        t.text = text_.Get(item.text, pixels, item.bold, align);
        t.deferred = t.text.deferred;
        // The rendered size in pixels goes back to table units, so the text is copied pixel for
        // pixel and not stretched.
        if (t.text.texture) t.w = Exact(t.text.w), t.h = Exact(t.text.h);
    }
    if (!item.composing.empty()) {
        t.composing = text_.Get(item.composing, pixels, item.bold, 0);
        t.deferred = t.deferred || t.composing.deferred;
        if (t.composing.texture) t.cw = Exact(t.composing.w), t.h = std::max(t.h, Exact(t.composing.h));
    }
    if (item.caret) {
        // At least two output pixels wide, so the caret stays visible in a small window.
        t.caretW = std::max(2 / outputScale_, item.fontSize * 0.07f);
        t.caretH = item.fontSize * 1.1f;
    }
    // The caret's room counts, so a centred name does not jump as the caret blinks.
    const float all = t.w + t.cw + (item.caret || !item.composing.empty() ? 2 * t.caretW : 0);
    t.x = item.x - all / 2;
    // The item's x is the middle of its box, so the edges lie half a width away. At x 500 and
    // width 200, left text starts at 400 and right text 100 wide starts at 500.
    if (item.align == Label::Align::Left) t.x = item.x - item.w / 2;
    if (item.align == Label::Align::Right) t.x = item.x + item.w / 2 - all;
    return t;
}

bool SdlPainter::DrawText(const DrawItem& item) {
    const TextLayout t = LayOut(item);
    // Nothing is drawn until every part is ready, so text and composition appear together.
    if (t.deferred) return false;
    // The turn is about the object's centre, not the text's own.
    const Turn turn = TurnOf(item);
    const SDL_Color color = ToSdl(item.color);
    auto draw = [&](SDL_Texture* texture, const SDL_FRect& dst) {
        if (item.shadow) {
            const float offset = 2 / outputScale_;
            const SDL_FRect under{dst.x + offset, dst.y + offset, dst.w, dst.h};
            Turn shadowTurn = turn;  // the shadow falls the same way on the table, however the text turns
            // The pivot moves with the shadow; turning about the old one would swing the offset
            // round with the text.
            shadowTurn.c = {turn.c.x + offset, turn.c.y + offset};
            Blit(renderer_, texture, under, shadowTurn, SDL_FLIP_NONE, SDL_Color{0, 0, 0, static_cast<Uint8>(color.a * 0.6f)});
        }
        Blit(renderer_, texture, dst, turn, SDL_FLIP_NONE, color);
    };
    if (t.text.texture) draw(t.text.texture, SDL_FRect{t.x, item.y - t.h / 2, t.w, t.h});
    if (t.composing.texture) {
        // What the input method is still composing, underlined until it is committed.
        const float x = t.x + t.w;
        draw(t.composing.texture, SDL_FRect{x, item.y - t.h / 2, t.cw, t.h});
        // At least one output pixel, so the underline does not vanish at small sizes.
        const float line = std::max(1 / outputScale_, item.fontSize * 0.04f);
        Quad(renderer_, nullptr, SDL_FRect{x, item.y + t.h * 0.42f, t.cw, line}, turn, SDL_FLIP_NONE, color);
    }
    // Half a caret's width is left before it and half after, which uses up the two widths that
    // LayOut reserves.
    if (item.caret)
        Quad(renderer_, nullptr, SDL_FRect{t.x + t.w + t.cw + t.caretW / 2, item.y - t.caretH / 2, t.caretW, t.caretH}, turn, SDL_FLIP_NONE,
             color);
    return true;
}

}  // namespace vaults
