#pragma once
#include <string_view>

#include "platform/core/Sprite.h"
#include "platform/ui/Color.h"
#include "platform/ui/Label.h"

namespace vaults {

// One thing to draw this frame, in logical units: a picture (or plain rectangle) or a text.
struct DrawItem {
    enum class Kind : unsigned char { Picture, Text };

    Kind kind = Kind::Picture;
    float x = 0, y = 0;  // centre
    float w = 0, h = 0;  // zero for a picture: the texture's own size
    float rotation = 0;  // degrees, clockwise, in the table's plane
    // Turned out of the table's plane: drawn as its orthographic projection. A point (dx, dy) of
    // the item's own plane, from its centre, lands at (x + dx·ux + dy·vx, y + dx·uy + dy·vy).
    bool tilted = false;
    float ux = 1, uy = 0, vx = 0, vy = 1;
    bool flipX = false, flipY = false;
    Color color;

    // Picture
    const Sprite* sprite = nullptr;  // none: a rectangle of the colour
    bool radial = false;
    float fill = 1;
    bool preserveAspect = false;

    // Text: the view stays valid until the scene next changes
    std::string_view text;
    float fontSize = 0;
    bool bold = false;
    Label::Align align = Label::Align::Center;
    bool shadow = false;
    std::string_view composing;  // drawn after the text, underlined
    bool caret = false;          // a bar after all of it
};

}  // namespace vaults
