#pragma once
#include <vector>

#include "platform/backend/sdl/DrawItem.h"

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
    static bool CoversTable(const DrawItem& item);

private:
    const SdlWindow& window_;
    SdlTextures& textures_;
};

}  // namespace vaults
