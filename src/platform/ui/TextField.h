#pragma once
#include <cstddef>
#include <string_view>

#include "platform/core/Component.h"

namespace vaults {

class Engine;
class Label;

// Typing into a label. A tap on the field (it needs a Button) selects it; typed text, what the
// input method composes and backspaces then go to it until something else is tapped. A field
// that holds typing takes it all while it is shown, whatever was tapped last (a popup's one field).
class TextField : public ComponentBase<TextField> {
public:
    Label* label = nullptr;
    std::size_t maxBytes = 64;  // a bound on what is kept; the game checks its own rules
    bool holdsTyping = false;

    // The field that typing goes to now, if any.
    static TextField* Typing(Engine& engine);

    bool focused() const;
    void Insert(std::string_view utf8);
    void Compose(std::string_view utf8);
    void Backspace();

    void Update() override;
    void OnDisable() override;

private:
    void Show(bool typing);
    bool typing_ = false;
};

}  // namespace vaults
