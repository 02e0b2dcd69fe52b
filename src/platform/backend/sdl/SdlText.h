#pragma once
#include <SDL.h>

#include <cstddef>
#include <list>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/backend/sdl/SdlDeleter.h"

namespace vaults {

class Console;

// Text drawn with DejaVu Sans through SDL_ttf. Texts are rendered white once per (text, pixel size,
// weight) and tinted when drawn; the least recently drawn are let go past a bound.
class SdlText {
public:
    struct Texture {
        SDL_Texture* texture = nullptr;
        int w = 0, h = 0;
    };

    SdlText(Console& console, SDL_Renderer& renderer, const std::string& assetsDir, std::size_t capacity = 256);

    bool available() const { return !regularPath_.empty(); }
    // A texture of the text at that pixel size; empty when the text cannot be drawn.
    Texture Get(std::string_view text, int pixelSize, bool bold, int align);
    // A white rendering of the text, for pictures drawn in code.
    SdlSurfacePtr RenderSurface(std::string_view text, int pixelSize, bool bold, int align = 0);
    void Clear();
    void SetConsole(Console& console) { console_ = &console; }
    std::size_t size() const { return entries_.size(); }

    static constexpr std::size_t kMaxFonts = 48;

private:
    struct Entry {
        std::string key;
        SdlTexturePtr texture;
        int w, h;
    };
    TTF_Font* Font(int pixelSize, bool bold);
    std::string Fitted(TTF_Font* font, std::string_view text) const;

    Console* console_;
    SDL_Renderer& renderer_;
    std::string regularPath_, boldPath_;
    bool fakeBold_ = false;
    bool warned_ = false;
    std::size_t capacity_;
    int maxTexturePixels_ = 8192;  // each side; lowered to what the renderer takes
    std::map<std::pair<int, bool>, SdlFontPtr> fonts_;
    std::list<Entry> entries_;  // most recently drawn first
    std::unordered_map<std::string, std::list<Entry>::iterator> index_;
    std::string key_;
};

}  // namespace vaults
