#pragma once
#include "platform/ui/Color.h"
#include "platform/ui/Label.h"

namespace vaults {

// How a label's text looks; the defaults are those of a new label.
struct TextStyle {
    float size = 40;
    Color color = Color::White();
    bool bold = false;
    Label::Align align = Label::Align::Center;
    float wideSize = 0;  // the text size in a landscape table, when it differs

    void ApplyTo(Label& label) const {
        label.fontSize = size;
        label.color = color;
        label.bold = bold;
        label.align = align;
    }
};

}  // namespace vaults
