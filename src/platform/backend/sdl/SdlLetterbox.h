#pragma once
#include <SDL.h>

#include <vector>

#include "platform/ui/DrawItem.h"
#include "platform/backend/sdl/SdlDeleter.h"

namespace vaults {

class SdlTextures;
class SdlWindow;

// The bars beside the table in a window of another shape (a 20:9 phone, a tablet, a landscape
// desktop): the scene's felt runs on beneath them, and a panel that dims or fades the whole
// table dims or fades them too.
class SdlLetterbox {
public:
    SdlLetterbox(const SdlWindow& window, SdlTextures& textures) : window_(window), textures_(textures) {}

    // Before the table is painted: the backdrop, mirrored tile by tile outwards.
    void Fill(const std::vector<DrawItem>& items);
    // After: every later picture that covers the whole table, over the bars.
    void Cover(const std::vector<DrawItem>& items);

    // A picture over the whole table: the felt beneath everything, or a dim panel or fade above it.
    static bool CoversTable(const DrawItem& item, float tableW, float tableH);
    bool CoversTable(const DrawItem& item) const;

    // The device lost its textures: the mirrored tiles go with them.
    void Clear();

private:
    // The backdrop at the table's size in pixels, mirrored left-right, top-bottom and both ways;
    // made once, so a frame copies tiles rather than flipping them.
    SDL_Texture* Mirrored(SDL_Texture* tile, int w, int h, int flip);

    const SdlWindow& window_;
    SdlTextures& textures_;
    SDL_Texture* source_ = nullptr;
    int w_ = 0, h_ = 0;
    SdlTexturePtr mirrored_[3];
};

}  // namespace vaults
