#pragma once

namespace vaults {

class Button;
class HowToPlay;
class SceneKit;
class SceneObject;
class WindowManager;
struct HowToPage;

// The main menu's "How to play" window: its dim panel, parking place, pages and controls.
// Each page draws its table position with the match table's own places and card faces.
class HowToPlayWindow {
public:
    struct Parts {
        HowToPlay& pages;
        Button& close;
    };
    static Parts Build(SceneKit& kit, SceneObject& canvas, WindowManager& windows);

    // The illustration's scale of the table, and where its centre sits in the window.
    static constexpr float kScale = 0.53f;
    static constexpr float kTableDy = -112;
};

}  // namespace vaults
