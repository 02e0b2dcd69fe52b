#pragma once
#include <SDL.h>

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/backend/sdl/SdlDeleter.h"
#include "platform/core/Sprite.h"

namespace vaults {

class Console;
class SdlText;

// Sprite textures, loaded with SDL_image the first time a sprite is drawn and kept by sprite.
// A sprite without a file (or whose file fails) is drawn as a rounded tile bearing its name.
// For the software renderer a sprite can also be had scaled to the exact pixels it covers:
// copying unscaled is several times cheaper than stretching on every frame.
class SdlTextures {
public:
    struct Texture {
        SDL_Texture* texture = nullptr;
        int w = 0, h = 0;
        bool opaque = false;  // no pixel lets anything through
    };

    SdlTextures(Console& console, SDL_Renderer& renderer, SdlText& text, bool keepPixels)
        : console_(&console), renderer_(renderer), text_(text), keepPixels_(keepPixels) {}

    Texture Get(const Sprite& sprite);
    // The sprite scaled to w × h pixels and turned clockwise by `degrees` about its centre (the
    // texture then covers the turned picture's bounding box); the plain texture when that cannot be made.
    Texture GetSized(const Sprite& sprite, int w, int h, float degrees = 0);
    void Clear() { cache_.clear(); }
    void SetConsole(Console& console) { console_ = &console; }
    std::size_t size() const { return cache_.size(); }

    static constexpr std::size_t kSizesPerSprite = 4;

private:
    struct Sized {
        int w, h;
        int angle;  // quarter degrees
        SdlTexturePtr texture;
        std::uint64_t used;
    };
    struct Entry {
        SdlTexturePtr texture;
        int w = 0, h = 0;
        bool opaque = false;
        SdlSurfacePtr pixels;  // kept to scale from
        std::vector<Sized> sized;
    };
    Entry& Load(const Sprite& sprite);
    SdlSurfacePtr Placeholder(const Sprite& sprite);
    static SdlSurfacePtr Turned(SDL_Surface& source, float degrees);

    Console* console_;
    SDL_Renderer& renderer_;
    SdlText& text_;
    bool keepPixels_;
    std::uint64_t clock_ = 0;
    std::unordered_map<const Sprite*, Entry> cache_;
};

}  // namespace vaults
