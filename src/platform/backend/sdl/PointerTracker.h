#pragma once
#include <optional>
#include <string>

#include "platform/backend/Backend.h"

namespace vaults {

class Button;
class Engine;
class SceneObject;

// One pointer (the mouse or the first finger) on the table, in logical units. The button it
// goes down on looks pressed while the pointer stays over it; coming up over that same button
// is a tap, which the engine's input handler turns into a click. A pointer held still is a tap
// on its button even when the button moved from under it meanwhile (a shaking menu).
class PointerTracker {
public:
    void Down(Engine& engine, float x, float y);
    void Move(Engine& engine, float x, float y);
    std::optional<InputEvent> Up(Engine& engine, float x, float y);
    // The pointer went away (focus lost, scene gone): no tap.
    void Cancel(Engine& engine);
    bool down() const { return down_; }

    // How far a pointer may stray and still count as held still, in table units.
    static constexpr float kStillSlop = 24;

private:
    // The held button if it still exists; scenes may have been unloaded since it went down.
    Button* Held(Engine& engine) const;
    bool Still(float x, float y) const;

    bool down_ = false;
    float downX_ = 0, downY_ = 0;
    Button* button_ = nullptr;
    const SceneObject* object_ = nullptr;
    std::string name_;
};

}  // namespace vaults
