#pragma once
#include <SDL.h>
#include <SDL_ttf.h>

#include <memory>

namespace vaults {

// Frees an SDL handle with its own destroy function, so every handle lives in a unique_ptr.
template <auto Destroy>
struct SdlDeleter {
    template <class T>
    void operator()(T* handle) const {
        if (handle) Destroy(handle);
    }
};

using SdlWindowPtr = std::unique_ptr<SDL_Window, SdlDeleter<SDL_DestroyWindow>>;
using SdlRendererPtr = std::unique_ptr<SDL_Renderer, SdlDeleter<SDL_DestroyRenderer>>;
using SdlTexturePtr = std::unique_ptr<SDL_Texture, SdlDeleter<SDL_DestroyTexture>>;
using SdlSurfacePtr = std::unique_ptr<SDL_Surface, SdlDeleter<SDL_FreeSurface>>;
using SdlFontPtr = std::unique_ptr<TTF_Font, SdlDeleter<TTF_CloseFont>>;

}  // namespace vaults
