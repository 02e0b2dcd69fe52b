#pragma once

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
    // The object's rectangle on the table: centre at its world position.
    static bool Contains(const SceneObject& object, float x, float y);
};

}  // namespace vaults
