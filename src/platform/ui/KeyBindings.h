#pragma once
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/backend/Backend.h"
#include "platform/core/Component.h"

namespace vaults {

class Button;
class Engine;

// Keys as taps: a scene binds keys to its buttons, and a key press clicks the topmost bound
// button that a tap at its centre would reach right now (on the table, not covered). So a key
// goes through the very handlers, guards and counters of the tap it stands for.
class KeyBindings : public ComponentBase<KeyBindings> {
public:
    using Target = std::function<Button*()>;  // picked at the press (a hand slot's card)
    using Condition = std::function<bool()>;

    void Bind(std::initializer_list<Key> keys, Button& button, Condition when = {});
    void Bind(std::initializer_list<Key> keys, Target target, Condition when = {});

    // Clicks the button the key stands for, if any is reachable; tells whether one was.
    static bool Press(Engine& engine, Key key);
    // Whether a tap at the button's centre would land on it, everything at rest (no shake).
    static bool Reachable(Engine& engine, const Button& button);

    // "Escape", "Back", "Enter", "Space", "1" to "5", "U", "H", "Tab", "Shift+Tab", "Up", "Down",
    // "Left", "Right"; any letter case.
    static std::optional<Key> FromName(std::string_view name);
    static const char* NameOf(Key key);
    // Keys that type into a focused text field rather than press buttons.
    static bool Types(Key key);

private:
    struct Binding {
        std::vector<Key> keys;
        Target target;
        Condition when;
    };
    std::vector<Binding> bindings_;
};

}  // namespace vaults
