#pragma once
#include <SDL.h>

#include <vector>

#include "platform/backend/sdl/DrawItem.h"

namespace vaults {

class SdlText;
class SdlTextures;

// Draws a frame's items with an SDL renderer set to the logical table size.
class SdlPainter {
public:
    // exactPixels: draw sprites from copies scaled to the pixels they cover (software renderer).
    SdlPainter(SDL_Renderer& renderer, SdlTextures& textures, SdlText& text, bool exactPixels)
        : renderer_(renderer), textures_(textures), text_(text), exactPixels_(exactPixels) {}

    void Draw(const std::vector<DrawItem>& items);

    static constexpr int kMaxExact = 4096;

    // The clockwise pie from 12 o'clock covering `fill` of the rectangle, as a triangle fan.
    // Texture coordinates map the rectangle onto the whole texture.
    static void RadialFan(const DrawItem& item, float w, float h, SDL_Color color, std::vector<SDL_Vertex>& out,
                          std::vector<int>& indices);

private:
    void DrawPicture(const DrawItem& item);
    void DrawText(const DrawItem& item);
    // A logical length that the renderer turns into exactly `pixels` pixels.
    float Exact(int pixels) const;

    SDL_Renderer& renderer_;
    SdlTextures& textures_;
    SdlText& text_;
    bool exactPixels_;
    float outputScale_ = 1;
    std::vector<SDL_Vertex> vertices_;
    std::vector<int> indices_;
};

}  // namespace vaults
