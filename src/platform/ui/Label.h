#pragma once
#include <string>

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
};

}  // namespace vaults
