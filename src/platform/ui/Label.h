#pragma once
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/core/Component.h"
#include "platform/ui/Color.h"

namespace vaults {

// A text label. The rectangle is the object's size; the text is drawn inside it.
class Label : public ComponentBase<Label> {
public:
    enum class Align { Left, Center, Right };

    std::string text;
    Color color = Color::White();
    float fontSize = 40;  // logical units
    bool bold = false;
    Align align = Align::Center;
    bool shadow = true;
    // A field being typed into: what the input method is composing, drawn after the text, and
    // a blinking caret at the end.
    std::string composing;
    bool caret = false;
    static constexpr double kCaretBlink = 0.5;  // seconds shown, then as long hidden

    // No screen shows more of one label than this: longer texts are drawn cut here, and a
    // display that polls a text of megabytes (a damaged record) need copy no more.
    static constexpr std::size_t kMaxShownBytes = 4096;
    // At most kMaxShownBytes of text, never cut inside a UTF-8 character.
    static std::string_view ShownPart(std::string_view text) {
        if (text.size() <= kMaxShownBytes) return text;
        std::size_t n = kMaxShownBytes;
        while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
        return text.substr(0, n);
    }
};

}  // namespace vaults
