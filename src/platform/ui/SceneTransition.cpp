/*
 * Covers the current scene with an overlay that fades in, then loads the target scene.
 * PerformTransition checks the request, sets running_ and starts Fade as a routine, which raises
 * the overlay's alpha frame by frame and calls LoadScene last.
 */
#include "platform/ui/SceneTransition.h"
#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/ui/Image.h"

namespace vaults {

bool SceneTransition::PerformTransition() { return PerformTransition(scene); }

bool SceneTransition::PerformTransition(const std::string& sceneName) {
    if (running_) {
        console().Warning("Scene transition to '" + sceneName + "' ignored: one is already running");
        return false;
    }
    if (engine().BuildIndexOf(sceneName) < 0) {
        console().Error("Scene transition to '" + sceneName + "' failed: no such scene");
        return false;
    }
    // Stays set from here on, so this component accepts one transition and refuses later ones.
    running_ = true;
    StartRoutine(Fade(sceneName));
    return true;
}

// The target is taken by value, because the routine goes on after the caller's string may be gone.
Routine SceneTransition::Fade(std::string target) {
    // Qualified, because the string field scene hides the inherited method.
    SceneObject& overlay = Component::scene().CreateObject("Transition Overlay");
    overlay.transform().SetPosition({540, 960, 0});
    overlay.transform().SetSize(1080 * 2, 1920 * 2);  // covers any letterboxing too
    auto& image = overlay.AddComponent<Image>();
    image.color = Color{color.r, color.g, color.b, 0};
    float t = 0;
    while (t < duration) {
        co_await WaitFrame();
        t += time().deltaTime();
        image.color.a = duration > 0 ? std::min(1.0f, t / duration) : 1.0f;
    }
    // With a duration of 0 the loop never runs, and this line alone makes the overlay opaque.
    image.color.a = 1;
    engine().LoadScene(target);
}

}  // namespace vaults
