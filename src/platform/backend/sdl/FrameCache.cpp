#include "platform/backend/sdl/FrameCache.h"

#include <algorithm>
#include <cmath>

#include "platform/backend/sdl/SdlPainter.h"
#include "platform/backend/sdl/SdlWindow.h"

namespace vaults {

void FrameCache::KeepPrefix(const Frame& frame, std::size_t count) {
    prefixHashes_.assign(frame.hashes.begin(), frame.hashes.begin() + static_cast<std::ptrdiff_t>(count));
    prefixBounds_.assign(frame.bounds.begin(), frame.bounds.begin() + static_cast<std::ptrdiff_t>(count));
}

void FrameCache::Forget() {
    count_ = 0;
    damage_.Forget();
    inexact_.clear();
}

void FrameCache::Drop() {
    still_.reset();
    Forget();
}

void FrameCache::Reshape(DamageRect table) {
    damage_ = DamageTracker(table);
    Forget();
}

bool FrameCache::DropIfIdle(Uint64 nowMs) {
    if (!still_ || nowMs < seenMs_ + kIdleMs) return false;
    Drop();
    return true;
}

void FrameCache::PicturesArrived() {
    if (inexact_.empty()) return;
    // Marked once, as a second mark would take the first back.
    damage_.Invalidate(inexact_);
    inexact_.clear();
}

FrameCache::Update FrameCache::Bring(const Frame& frame, std::size_t cut, Uint64 deadline, const Window& window, bool rebuild,
                                     bool atLeastOne) {
    SDL_Renderer& r = window_.renderer();
    seenMs_ = SDL_GetTicks64();
    cut = std::min(cut, frame.items.size());
    const SDL_FPoint scale = Fit();
    const Repair repair = Plan(frame, cut, deadline, window);
    if (repair.damage.full && !rebuild) return {};
    if (!still_ || SDL_SetRenderTarget(&r, still_.get()) != 0) {
        Drop();
        return {};
    }
    SDL_RenderSetScale(&r, scale.x, scale.y);
    const Update update = Paint(frame, cut, repair, deadline, atLeastOne);
    SDL_SetRenderTarget(&r, nullptr);
    return update;
}

SDL_FPoint FrameCache::Fit() {
    SDL_Renderer& r = window_.renderer();
    SDL_Rect viewport{};
    float sx = 1, sy = 1;
    SDL_RenderGetViewport(&r, &viewport);
    SDL_RenderGetScale(&r, &sx, &sy);
    const int pw = static_cast<int>(std::lround(static_cast<float>(viewport.w) * sx));
    const int ph = static_cast<int>(std::lround(static_cast<float>(viewport.h) * sy));
    if (still_ && (w_ != pw || h_ != ph)) Drop();
    if (!still_) {
        // The window's own format, so blending into it gives the very pixels blending into the window would.
        Uint32 format = SDL_GetWindowPixelFormat(&window_.window());
        if (format == SDL_PIXELFORMAT_UNKNOWN) format = SDL_PIXELFORMAT_ARGB8888;
        still_.reset(SDL_CreateTexture(&r, format, SDL_TEXTUREACCESS_TARGET, pw, ph));
        w_ = pw;
        h_ = ph;
        Forget();
    }
    return SDL_FPoint{sx, sy};
}

FrameCache::Repair FrameCache::Plan(const Frame& frame, std::size_t cut, Uint64 deadline, const Window& window) {
    // What the kept layers show that has changed since, repainted in them alone.
    Repair repair{{}, count_};
    repair.damage.full = true;
    if (still_ && count_ > 0 && count_ <= cut) {
        KeepPrefix(frame, count_);
        repair.damage = damage_.Compare(prefixHashes_, prefixBounds_);
    }
    if (repair.damage.full && still_ && deadline == 0 && window.current) {
        // The window shows the last frame: under a sheet that starts to move (a fade beginning)
        // its pixels are the kept layers but for what changed, and cost a copy, not a repaint.
        // Pictures that came this frame are marked in it already.
        KeepPrefix(frame, cut);
        const DamageTracker::Damage fromWindow = window.shown.Compare(prefixHashes_, prefixBounds_);
        if (!fromWindow.full && CopyWindow()) {
            damage_ = window.shown;
            inexact_ = window.inexact;
            repair = Repair{fromWindow, cut};
        }
    }
    return repair;
}

FrameCache::Update FrameCache::Paint(const Frame& frame, std::size_t cut, const Repair& repair, Uint64 deadline, bool atLeastOne) {
    SDL_Renderer& r = window_.renderer();
    const std::vector<DrawItem>& items = frame.items;
    painter_.ClearInexact();
    std::size_t next = repair.kept;
    if (repair.damage.full) {
        if (cut == 0 || !painter_.HidesTable(items.front())) {
            SDL_SetRenderDrawBlendMode(&r, SDL_BLENDMODE_NONE);
            SDL_SetRenderDrawColor(&r, 0, 0, 0, 255);
            SDL_RenderClear(&r);
        }
        inexact_.clear();
        next = 0;
    } else {
        for (const DamageRect& rect : repair.damage.rects) painter_.DrawRegion(items, frame.bounds, rect, repair.kept);
    }
    // Layers that have stopped changing since join the kept ones; with a deadline, as many as it
    // lets (what is queued is drawn when flushed, so its time shows only then).
    for (const std::size_t first = next; next < cut; ++next) {
        if (deadline != 0 && (next > first || !atLeastOne)) {
            SDL_RenderFlush(&r);
            if (SDL_GetPerformanceCounter() > deadline) break;
        }
        painter_.DrawCulled(items, frame.bounds, frame.table, next, next + 1);
    }
    // Layers lacking a picture or a text are repainted in the kept drawing when it comes.
    const Update update{next == cut, painter_.drawn().size()};
    for (std::size_t i : painter_.drawn()) inexact_.erase(frame.hashes[i]);
    for (std::size_t i : painter_.inexact()) inexact_.insert(frame.hashes[i]);
    painter_.ClearInexact();
    count_ = next;
    KeepPrefix(frame, next);
    damage_.Shown(prefixHashes_, prefixBounds_);
    return update;
}

void FrameCache::Show(const DamageRect& table) {
    SDL_SetTextureBlendMode(still_.get(), SDL_BLENDMODE_NONE);
    SDL_SetTextureColorMod(still_.get(), 255, 255, 255);
    SDL_SetTextureAlphaMod(still_.get(), 255);
    const SDL_Rect to{0, 0, static_cast<int>(table.x1), static_cast<int>(table.y1)};
    SDL_RenderCopy(&window_.renderer(), still_.get(), nullptr, &to);
}

bool FrameCache::CopyWindow() {
    SDL_Renderer& r = window_.renderer();
    const SDL_Rect table = window_.TableInOutput();
    Uint32 format = 0;
    if (table.w != w_ || table.h != h_ || SDL_QueryTexture(still_.get(), &format, nullptr, nullptr, nullptr) != 0) return false;
    // A band at a time: a whole window's copy on the side would stay in the peak memory.
    constexpr int kRows = 32;
    std::vector<Uint32> band(static_cast<std::size_t>(table.w) * kRows);
    const int pitch = table.w * 4;
    for (int y = 0; y < table.h; y += kRows) {
        const int rows = std::min(kRows, table.h - y);
        const SDL_Rect from{table.x, table.y + y, table.w, rows};
        const SDL_Rect to{0, y, table.w, rows};
        if (SDL_RenderReadPixels(&r, &from, format, band.data(), pitch) != 0 ||
            SDL_UpdateTexture(still_.get(), &to, band.data(), pitch) != 0)
            return false;
    }
    return true;
}

}  // namespace vaults
