#pragma once
#include <optional>

#include "platform/backend/Backend.h"

namespace vaults {

class Button;
class Engine;
class SceneObject;

// One pointer (the mouse or the first finger) on the table, in logical units. The button it
// goes down on looks pressed while the pointer stays over it; coming up over that same button
// is a tap, which the engine's input handler turns into a click.
class PointerTracker {
public:
    void Down(Engine& engine, float x, float y);
    void Move(Engine& engine, float x, float y);
    std::optional<InputEvent> Up(Engine& engine, float x, float y);
    // The pointer went away (focus lost, scene gone): no tap.
    void Cancel(Engine& engine);
    bool down() const { return down_; }

private:
    // The held button if it still exists; scenes may have been unloaded since it went down.
    Button* Held(Engine& engine) const;

    bool down_ = false;
    Button* button_ = nullptr;
    const SceneObject* object_ = nullptr;
};

}  // namespace vaults
