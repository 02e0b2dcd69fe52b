#include "platform/backend/sdl/SdlTextures.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "platform/backend/sdl/HeapTrim.h"
#include "platform/backend/sdl/SdlText.h"
#include "platform/core/Console.h"

namespace vaults {

namespace {

int QuarterDegrees(float degrees) { return static_cast<int>(std::lround(std::fmod(degrees, 360.0f) * 4)); }

std::size_t Bytes(int w, int h) { return static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4; }

}  // namespace

SdlTextures::SdlTextures(Console& console, SDL_Renderer& renderer, SdlText& text, bool scaledCopies, std::function<void()> wake)
    : console_(&console), renderer_(renderer), text_(text), scaledCopies_(scaledCopies), decoder_(std::move(wake)) {}

SdlTextures::Entry& SdlTextures::Find(const Sprite& sprite) {
    auto [it, added] = cache_.try_emplace(&sprite);
    Entry& e = it->second;
    e.used = clock_;
    if (added) {
        e.w = sprite.width;
        e.h = sprite.height;
        if (sprite.path.empty()) Fail(e, sprite, {});
    }
    return e;
}

void SdlTextures::Fail(Entry& e, const Sprite& sprite, const std::string& why) {
    if (!why.empty()) console_->Warning("Image '" + sprite.path + "' could not be read (" + why + "); drawing its name");
    e.failed = true;
    e.sized.clear();
    e.texture.reset();
    if (SdlSurfacePtr tile = Placeholder(sprite)) {
        e.texture = Upload(*tile);
        e.w = tile->w;
        e.h = tile->h;
        e.opaque = false;
    }
    if (!e.texture) console_->Error("Texture for sprite '" + sprite.name + "' could not be made: " + SDL_GetError());
}

void SdlTextures::Request(Entry& e, const Sprite& sprite, int w, int h, int angle, bool standIn) {
    for (const Pending& p : e.pending)
        if (p.w == w && p.h == h && p.angle == angle) return;
    const std::uint64_t id = nextJob_++;
    e.pending.push_back(Pending{w, h, angle, id, standIn});
    jobs_[id] = &sprite;
    decoder_.Push(ImageDecoder::Job{id, sprite.path, w, h, angle});
}

SdlTexturePtr SdlTextures::Upload(SDL_Surface& surface) {
    SdlTexturePtr texture;
    if (scaledCopies_) {
        // Streaming, so the software renderer lets its pixels be read back to scale from.
        texture.reset(SDL_CreateTexture(&renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, surface.w, surface.h));
        if (texture && SDL_UpdateTexture(texture.get(), nullptr, surface.pixels, surface.pitch) != 0) texture.reset();
    } else {
        texture.reset(SDL_CreateTextureFromSurface(&renderer_, &surface));
    }
    if (texture) SDL_SetTextureBlendMode(texture.get(), SDL_BLENDMODE_BLEND);
    return texture;
}

SdlTextures::Texture SdlTextures::Keep(Entry& e, int w, int h, int angle, SdlSurfacePtr picture, bool opaque, bool standIn) {
    SdlTexturePtr texture = Upload(*picture);
    if (!texture) return {};
    // A pulsing or spinning sprite asks for a new copy every step: the least recently used goes,
    // unless this frame or the last drew it. A sprite drawn at more sizes than that in one frame
    // (the menu's buttons) would otherwise drop one size for another every frame and never settle.
    if (e.sized.size() >= kSizesPerSprite) {
        auto oldest = std::min_element(e.sized.begin(), e.sized.end(),
                                       [](const Sized& a, const Sized& b) { return a.standIn != b.standIn ? b.standIn : a.used < b.used; });
        if (oldest->used + 1 < clock_ && !oldest->standIn) e.sized.erase(oldest);
    }
    e.sized.push_back(Sized{w, h, angle, std::move(texture), picture->w, picture->h, clock_, nowMs_, standIn});
    const Sized& s = e.sized.back();
    return {s.texture.get(), s.tw, s.th, opaque && angle == 0, true};
}

SdlTextures::Texture SdlTextures::AnyOf(const Entry& e) const {
    if (e.texture) return {e.texture.get(), e.w, e.h, e.opaque, false};
    const Sized* best = nullptr;
    // A size drawn before stands in better than the half-size stand-in.
    for (const Sized& s : e.sized)
        if (s.angle == 0 && (!best || (best->standIn && !s.standIn) || (best->standIn == s.standIn && s.used > best->used))) best = &s;
    if (!best) return {};
    return {best->texture.get(), best->tw, best->th, e.opaque, false};
}

SdlTextures::Texture SdlTextures::Get(const Sprite& sprite) {
    Entry& e = Find(sprite);
    if (e.texture) return {e.texture.get(), e.w, e.h, e.opaque, true};
    if (!e.failed) Request(e, sprite, 0, 0, 0);
    return {};
}

SdlTextures::Texture SdlTextures::GetSized(const Sprite& sprite, int w, int h, float degrees, bool ahead) {
    Entry& e = Find(sprite);
    const int angle = QuarterDegrees(degrees);
    if (!scaledCopies_ || w <= 0 || h <= 0 || (w == e.w && h == e.h && angle == 0)) return Get(sprite);
    if (e.tile && angle == 0) return {e.tile.get(), kTileW, kTileH, e.opaque, true, true};
    if (!e.failed && !e.looked && Bytes(e.w, e.h) <= kTinyBytes) {
        // Its own few pixels first: one colour needs no copy of its own size.
        if (!e.texture) Request(e, sprite, 0, 0, 0);
        return {};
    }
    const bool small = e.failed || Bytes(e.w, e.h) <= kSmallBytes;
    for (Sized& s : e.sized)
        if (s.w == w && s.h == h && s.angle == angle) {
            // Off the table, a large picture's size is not kept up: only drawing it does.
            if (!ahead || small) {
                s.used = clock_;
                s.seenMs = nowMs_;
            }
            return {s.texture.get(), s.tw, s.th, e.opaque && angle == 0, true};
        }
    // A large picture off the table (a parked window) waits for its own size until it comes on,
    // as a stand-in of half its size read once, which shows while the right size is read.
    if (ahead && !small) {
        const bool standing = std::any_of(e.sized.begin(), e.sized.end(), [](const Sized& s) { return s.standIn; }) ||
                              std::any_of(e.pending.begin(), e.pending.end(), [](const Pending& p) { return p.standIn; });
        if (!standing) Request(e, sprite, std::max(1, (w + 1) / 2), std::max(1, (h + 1) / 2), 0, true);
        return AnyOf(e);
    }
    if (small && e.texture && !OverBudget()) {
        // A new size of a small picture (a pulse) is made at once from its own size, read back from the texture.
        void* pixels = nullptr;
        int pitch = 0;
        const Texture own{e.texture.get(), e.w, e.h, e.opaque, false};
        if (SDL_LockTexture(e.texture.get(), nullptr, &pixels, &pitch) != 0) return own;
        SdlSurfacePtr view(SDL_CreateRGBSurfaceWithFormatFrom(pixels, e.w, e.h, 32, pitch, SDL_PIXELFORMAT_ARGB8888));
        SdlSurfacePtr picture = view ? ImageDecoder::Resize(*view, w, h, angle) : nullptr;
        SDL_UnlockTexture(e.texture.get());
        if (!picture) return own;
        return Keep(e, w, h, angle, std::move(picture), e.opaque);
    }
    // The first size is read and scaled on the decoder; a second asks for the own size too, to make more at once.
    Request(e, sprite, w, h, angle);
    if (small && !e.texture && !e.sized.empty()) Request(e, sprite, 0, 0, 0);
    return AnyOf(e);
}

void SdlTextures::BeginFrame(double budget, Uint64 since) {
    budget_ = budget;
    budgetFrom_ = since;
}

bool SdlTextures::OverBudget() const {
    if (budget_ <= 0) return false;
    const double spent =
        static_cast<double>(SDL_GetPerformanceCounter() - budgetFrom_) / static_cast<double>(SDL_GetPerformanceFrequency());
    return spent > budget_;
}

bool SdlTextures::Pump() {
    bool any = false;
    for (ImageDecoder::Done& done : decoder_.Take()) {
        // Uploads beyond the budget wait for the next frame.
        if (any && OverBudget()) {
            decoder_.PutBack(std::move(done));
            continue;
        }
        Arrive(std::move(done));
        any = true;
    }
    return any;
}

void SdlTextures::Arrive(ImageDecoder::Done done) {
    auto job = jobs_.find(done.id);
    if (job == jobs_.end()) return;  // its sprite was let go meanwhile
    const Sprite& sprite = *job->second;
    jobs_.erase(job);
    auto it = cache_.find(&sprite);
    if (it == cache_.end()) return;
    Entry& e = it->second;
    auto p = std::find_if(e.pending.begin(), e.pending.end(), [&](const Pending& q) { return q.job == done.id; });
    if (p == e.pending.end()) return;
    const Pending asked = *p;
    e.pending.erase(p);
    if (e.failed) return;
    if (!done.picture) {
        Fail(e, sprite, done.error);
        return;
    }
    // The decoded picture goes once uploaded: its pages are given back at the next sweep.
    freed_ += Bytes(done.picture->w, done.picture->h);
    if (asked.w == 0) {
        e.texture = Upload(*done.picture);
        e.w = done.picture->w;
        e.h = done.picture->h;
        e.opaque = done.opaque;
        if (!e.texture) console_->Error("Texture for sprite '" + sprite.name + "' could not be made: " + SDL_GetError());
        if (!e.looked && Bytes(e.w, e.h) <= kTinyBytes) {
            e.looked = true;
            e.tile = TileOf(*done.picture);
            // Of several colours its sizes are read from the file, as any other picture's.
            if (!e.tile) e.texture.reset();
        }
        return;
    }
    if (asked.angle == 0) e.opaque = done.opaque;
    Keep(e, asked.w, asked.h, asked.angle, std::move(done.picture), e.opaque, asked.standIn);
    if (asked.standIn) freed_ += DropParked(e);
    LimitScaled();
}

std::size_t SdlTextures::DropParked(Entry& e) {
    // Until the new scene's first frame is drawn, what it shows is not known yet.
    if (evictPending_) return 0;
    if (std::none_of(e.sized.begin(), e.sized.end(), [](const Sized& s) { return s.standIn; })) return 0;
    std::size_t freed = 0;
    for (auto it = e.sized.begin(); it != e.sized.end();) {
        if (!it->standIn && it->used < sceneFrame_) {
            freed += Bytes(it->tw, it->th);
            it = e.sized.erase(it);
        } else {
            ++it;
        }
    }
    return freed;
}

void SdlTextures::LimitScaled() {
    std::size_t total = 0;
    for (const auto& [sprite, e] : cache_)
        for (const Sized& s : e.sized) total += Bytes(s.tw, s.th);
    while (total > kScaledBudget) {
        Entry* owner = nullptr;
        std::size_t index = 0;
        // What this frame or the last one drew stays, whatever the bound: a big window's felt is large.
        for (auto& [sprite, e] : cache_)
            for (std::size_t i = 0; i < e.sized.size(); ++i)
                if (e.sized[i].used + 1 < clock_ && (!owner || e.sized[i].used < owner->sized[index].used)) owner = &e, index = i;
        if (!owner) break;
        total -= Bytes(owner->sized[index].tw, owner->sized[index].th);
        owner->sized.erase(owner->sized.begin() + static_cast<std::ptrdiff_t>(index));
    }
}

void SdlTextures::SceneChanged() {
    sceneFrame_ = clock_;
    evictPending_ = true;
}

void SdlTextures::EndFrame(bool drew) {
    ++clock_;
    nowMs_ = ms_();
    if (nowMs_ >= sweptMs_ + kSweepMs) {
        sweptMs_ = nowMs_;
        freed_ += Sweep();
        if (freed_ > 0) HeapTrim::Now();
        freed_ = 0;
    }
    // The first frame drawn of a new scene has asked for every picture it shows or parks off the table.
    if (!evictPending_ || !drew) return;
    // What the new scene has not asked for since it started belongs to scenes gone.
    for (auto it = cache_.begin(); it != cache_.end();) {
        if (it->second.used < sceneFrame_ && it->second.pending.empty()) {
            freed_ += Bytes(it->second.w, it->second.h);
            it = cache_.erase(it);
        } else {
            ++it;
        }
    }
    evictPending_ = false;
    for (auto& [sprite, e] : cache_) freed_ += DropParked(e);
    // The scene gone gives its pages back now, before the new one's pictures take more.
    if (freed_ > 0) HeapTrim::Now();
    freed_ = 0;
}

std::size_t SdlTextures::Sweep() {
    std::size_t freed = 0;
    for (auto& [sprite, e] : cache_) {
        // A small picture's sizes stay: made again from its own size they would not be the very pixels read from its file.
        if (e.sized.size() < 2 || e.failed || Bytes(e.w, e.h) <= kSmallBytes) continue;
        freed += DropParked(e);
        // The latest size drawn stays (a window at rest on the table is not asked for again); so does the stand-in.
        std::uint64_t keep = 0;
        for (const Sized& s : e.sized)
            if (!s.standIn) keep = std::max(keep, s.used);
        bool kept = false;
        for (auto it = e.sized.begin(); it != e.sized.end();) {
            const bool idle = it->seenMs + kIdleMs < nowMs_;
            if (it->standIn || (it->used == keep && !kept)) {
                kept = kept || !it->standIn;
                ++it;
            } else if (idle) {
                freed += Bytes(it->tw, it->th);
                it = e.sized.erase(it);
            } else {
                ++it;
            }
        }
    }
    return freed;
}

SdlTexturePtr SdlTextures::TileOf(SDL_Surface& picture) {
    if (picture.format->format != SDL_PIXELFORMAT_ARGB8888 || picture.w <= 0 || picture.h <= 0) return nullptr;
    const Uint32 first = *static_cast<const Uint32*>(picture.pixels);
    for (int y = 0; y < picture.h; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(picture.pixels) + y * picture.pitch);
        for (int x = 0; x < picture.w; ++x)
            if (row[x] != first) return nullptr;
    }
    SdlSurfacePtr tile(SDL_CreateRGBSurfaceWithFormat(0, kTileW, kTileH, 32, SDL_PIXELFORMAT_ARGB8888));
    if (!tile) return nullptr;
    SDL_FillRect(tile.get(), nullptr, first);
    return Upload(*tile);
}

std::size_t SdlTextures::bytes() const {
    std::size_t total = 0;
    for (const auto& [sprite, e] : cache_) {
        if (e.tile) total += Bytes(kTileW, kTileH);
        if (e.texture) total += Bytes(e.w, e.h);
        for (const Sized& s : e.sized) total += Bytes(s.tw, s.th);
    }
    return total;
}

void SdlTextures::Clear() {
    cache_.clear();
    jobs_.clear();
    decoder_.Take();
}

SdlSurfacePtr SdlTextures::Placeholder(const Sprite& sprite) {
    const int w = std::clamp(sprite.width > 0 ? sprite.width : 150, 16, 1024);
    const int h = std::clamp(sprite.height > 0 ? sprite.height : 210, 16, 1024);
    SdlSurfacePtr surface(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888));
    if (!surface) return nullptr;
    // A muted colour of its own for each name, so tiles tell apart.
    const std::size_t hash = std::hash<std::string>{}(sprite.name);
    const Uint8 r = static_cast<Uint8>(60 + hash % 140), g = static_cast<Uint8>(60 + (hash >> 8) % 140),
                b = static_cast<Uint8>(60 + (hash >> 16) % 140);
    const Uint32 fill = SDL_MapRGBA(surface->format, r, g, b, 255);
    const int radius = std::min(w, h) / 8;
    SDL_LockSurface(surface.get());
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(surface->pixels) + y * surface->pitch);
        for (int x = 0; x < w; ++x) {
            // Distance into the nearest corner's square; outside the arc stays clear.
            const int dx = std::max({radius - x, x - (w - 1 - radius), 0});
            const int dy = std::max({radius - y, y - (h - 1 - radius), 0});
            row[x] = dx * dx + dy * dy <= radius * radius ? fill : 0;
        }
    }
    SDL_UnlockSurface(surface.get());
    if (SdlSurfacePtr name = text_.RenderSurface(sprite.name, std::max(10, w / 8), true, 1)) {
        SDL_Rect dst{(w - name->w) / 2, (h - name->h) / 2, name->w, name->h};
        SDL_BlitSurface(name.get(), nullptr, surface.get(), &dst);
    }
    return surface;
}

}  // namespace vaults
