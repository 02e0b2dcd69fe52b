#pragma once
#include <string>

#include "platform/core/Component.h"
#include "platform/ui/Color.h"

namespace vaults {

class Image;

// Fades the screen to a colour, then loads a scene: the one set on the component or the one named.
class SceneTransition : public ComponentBase<SceneTransition> {
public:
    std::string scene;      // target set in the scene
    float duration = 0.5f;  // seconds of the fade
    Color color = Color::Black();

    // Returns false (and does nothing) while a transition is already running.
    bool PerformTransition();
    bool PerformTransition(const std::string& sceneName);
    bool running() const { return running_; }

private:
    Routine Fade(std::string target);
    bool running_ = false;
};

}  // namespace vaults
