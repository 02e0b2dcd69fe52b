#pragma once
#include "platform/core/Component.h"
#include "platform/core/Vec3.h"

namespace vaults {

class Image;

// Opens and closes the pause window: the table dims while the window slides in, and back.
class GameWindowManager : public ComponentBase<GameWindowManager> {
public:
    Image* pauseWindow = nullptr;
    Image* pausePanel = nullptr;  // the window's resting place while closed
    Image* AlphaPanel = nullptr;  // the dim panel; also where the window rests while open

    void OnFocusPause();
    void OnExitPause();

    static constexpr float kSlideTime = 0.4f;

private:
    Routine FadeIn();
    Routine FadeOut();
    Routine Slide(Vec3 to, Image* window);
};

}  // namespace vaults
