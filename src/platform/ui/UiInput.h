#pragma once
#include <memory>

namespace vaults {

class Engine;
class Scene;
class SceneObject;
class Button;

// Turns pointer taps into button clicks: the topmost active, interactable button under the point.
class UiInput {
public:
    static void Install(Engine& engine);
    static Button* HitTest(Engine& engine, float x, float y);
    // What a tap would reach with everything at rest (no shake): the keyboard's view, which a
    // passing motion does not change.
    static Button* HitTestAtRest(Engine& engine, float x, float y);
    // Clicks the button in the input phase of the next frame, as a player's tap would land, if
    // it still exists then. The flag tells afterwards whether the click happened.
    static std::shared_ptr<bool> PostClick(Engine& engine, Button& button);
    // The object's rectangle on the table: centre at its world position.
    static bool Contains(const SceneObject& object, float x, float y);
    static bool ContainsAtRest(const SceneObject& object, float x, float y);
};

}  // namespace vaults
