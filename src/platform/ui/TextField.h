#pragma once
#include <cstddef>
#include <string_view>

#include "platform/core/Component.h"

namespace vaults {

class Label;

// Typing into a label. A tap on the field (it needs a Button) selects it; typed text and
// backspaces then go to it until something else is tapped.
class TextField : public ComponentBase<TextField> {
public:
    Label* label = nullptr;
    std::size_t maxBytes = 64;  // a bound on what is kept; the game checks its own rules

    bool focused() const;
    void Insert(std::string_view utf8);
    void Backspace();
};

}  // namespace vaults
