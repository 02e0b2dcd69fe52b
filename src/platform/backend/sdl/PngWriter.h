#pragma once
#include <SDL.h>

#include <string>

namespace vaults {

// Writes pictures (screenshots) as PNG files through libpng, which the game reads its art with too.
class PngWriter {
public:
    // The surface's pixels as an RGBA PNG file; false with the reason in error.
    static bool Write(SDL_Surface& surface, const std::string& path, std::string& error);
};

}  // namespace vaults
