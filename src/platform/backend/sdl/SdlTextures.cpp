#include "platform/backend/sdl/SdlTextures.h"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

#include "platform/backend/sdl/SdlText.h"
#include "platform/core/Console.h"

namespace vaults {

namespace {

bool Opaque(SDL_Surface& s) {
    if (!s.format->Amask) return true;
    SDL_LockSurface(&s);
    bool opaque = true;
    for (int y = 0; y < s.h && opaque; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s.pixels) + y * s.pitch);
        for (int x = 0; x < s.w; ++x)
            if ((row[x] & s.format->Amask) != s.format->Amask) {
                opaque = false;
                break;
            }
    }
    SDL_UnlockSurface(&s);
    return opaque;
}

}  // namespace

SdlTextures::Entry& SdlTextures::Load(const Sprite& sprite) {
    if (auto it = cache_.find(&sprite); it != cache_.end()) return it->second;
    SdlSurfacePtr surface;
    if (!sprite.path.empty()) {
        surface.reset(IMG_Load(sprite.path.c_str()));
        if (!surface) console_->Warning("Image '" + sprite.path + "' could not be read (" + IMG_GetError() + "); drawing its name");
    }
    if (!surface) surface = Placeholder(sprite);
    // One pixel format for every sprite: the one the software renderer blends fastest.
    if (surface && surface->format->format != SDL_PIXELFORMAT_ARGB8888)
        surface.reset(SDL_ConvertSurfaceFormat(surface.get(), SDL_PIXELFORMAT_ARGB8888, 0));
    Entry entry;
    if (surface) {
        entry.texture.reset(SDL_CreateTextureFromSurface(&renderer_, surface.get()));
        entry.w = surface->w;
        entry.h = surface->h;
        entry.opaque = Opaque(*surface);
    }
    if (entry.texture) {
        SDL_SetTextureBlendMode(entry.texture.get(), SDL_BLENDMODE_BLEND);
        if (keepPixels_) entry.pixels = std::move(surface);
    } else {
        console_->Error("Texture for sprite '" + sprite.name + "' could not be made: " + SDL_GetError());
    }
    // A failure is remembered too, so it is reported once.
    return cache_[&sprite] = std::move(entry);
}

SdlTextures::Texture SdlTextures::Get(const Sprite& sprite) {
    const Entry& e = Load(sprite);
    return {e.texture.get(), e.w, e.h, e.opaque};
}

SdlTextures::Texture SdlTextures::GetSized(const Sprite& sprite, int w, int h, float degrees) {
    Entry& e = Load(sprite);
    const Texture plain{e.texture.get(), e.w, e.h, e.opaque};
    const int angle = static_cast<int>(std::lround(std::fmod(degrees, 360.0f) * 4));
    if (!e.pixels || w <= 0 || h <= 0 || (w == e.w && h == e.h && angle == 0)) return plain;
    ++clock_;
    for (Sized& s : e.sized)
        if (s.w == w && s.h == h && s.angle == angle) {
            s.used = clock_;
            int tw = 0, th = 0;
            SDL_QueryTexture(s.texture.get(), nullptr, nullptr, &tw, &th);
            return {s.texture.get(), tw, th, e.opaque && angle == 0};
        }
    SdlSurfacePtr scaled(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888));
    if (!scaled || SDL_SoftStretchLinear(e.pixels.get(), nullptr, scaled.get(), nullptr) != 0) return plain;
    if (angle != 0) scaled = Turned(*scaled, static_cast<float>(angle) / 4);
    if (!scaled) return plain;
    SdlTexturePtr texture(SDL_CreateTextureFromSurface(&renderer_, scaled.get()));
    if (!texture) return plain;
    SDL_SetTextureBlendMode(texture.get(), SDL_BLENDMODE_BLEND);
    // A pulsing or spinning sprite asks for a new copy every frame: the least recently used goes.
    if (e.sized.size() >= kSizesPerSprite) {
        auto oldest = std::min_element(e.sized.begin(), e.sized.end(), [](const Sized& a, const Sized& b) { return a.used < b.used; });
        e.sized.erase(oldest);
    }
    e.sized.push_back(Sized{w, h, angle, std::move(texture), clock_});
    return {e.sized.back().texture.get(), scaled->w, scaled->h, e.opaque && angle == 0};
}

SdlSurfacePtr SdlTextures::Turned(SDL_Surface& source, float degrees) {
    const float a = degrees * std::numbers::pi_v<float> / 180, c = std::cos(a), s = std::sin(a);
    const float sw = static_cast<float>(source.w), sh = static_cast<float>(source.h);
    const int w = static_cast<int>(std::ceil(std::abs(sw * c) + std::abs(sh * s)));
    const int h = static_cast<int>(std::ceil(std::abs(sw * s) + std::abs(sh * c)));
    SdlSurfacePtr out(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888));
    if (!out) return nullptr;
    auto pixel = [&](int x, int y) -> Uint32 {
        if (x < 0 || y < 0 || x >= source.w || y >= source.h) return 0;
        return reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(source.pixels) + y * source.pitch)[x];
    };
    const float ocx = static_cast<float>(w) / 2, ocy = static_cast<float>(h) / 2;
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(out->pixels) + y * out->pitch);
        for (int x = 0; x < w; ++x) {
            // Back from the turned picture to the source, sampled between its four nearest pixels.
            const float dx = static_cast<float>(x) + 0.5f - ocx, dy = static_cast<float>(y) + 0.5f - ocy;
            const float sx = dx * c + dy * s + sw / 2 - 0.5f, sy = -dx * s + dy * c + sh / 2 - 0.5f;
            const int x0 = static_cast<int>(std::floor(sx)), y0 = static_cast<int>(std::floor(sy));
            const float fx = sx - static_cast<float>(x0), fy = sy - static_cast<float>(y0);
            const Uint32 p[4] = {pixel(x0, y0), pixel(x0 + 1, y0), pixel(x0, y0 + 1), pixel(x0 + 1, y0 + 1)};
            const float wt[4] = {(1 - fx) * (1 - fy), fx * (1 - fy), (1 - fx) * fy, fx * fy};
            // Weighted by alpha, so the clear outside does not darken the edges.
            float alpha = 0, r = 0, g = 0, b = 0;
            for (int i = 0; i < 4; ++i) {
                const float pa = static_cast<float>(p[i] >> 24) * wt[i];
                alpha += pa;
                r += pa * static_cast<float>((p[i] >> 16) & 255);
                g += pa * static_cast<float>((p[i] >> 8) & 255);
                b += pa * static_cast<float>(p[i] & 255);
            }
            if (alpha < 0.5f) {
                row[x] = 0;
                continue;
            }
            auto byte = [](float v) { return static_cast<Uint32>(std::clamp(v + 0.5f, 0.0f, 255.0f)); };
            row[x] = (byte(alpha) << 24) | (byte(r / alpha) << 16) | (byte(g / alpha) << 8) | byte(b / alpha);
        }
    }
    return out;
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
