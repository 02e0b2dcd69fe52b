/*
 * Opening and closing the pause window each start two routines side by side, one fading the dim
 * panel and one sliding the window.
 */
#include "table/GameWindowManager.h"

#include "platform/core/Engine.h"
#include "platform/ui/Image.h"

namespace vaults {

void GameWindowManager::OnFocusPause() {
    if (!AlphaPanel || !pauseWindow) return;
    const Vec3 to = AlphaPanel->gameObject().transform().position();
    // The panel must be active before the fade, since closing leaves it inactive.
    AlphaPanel->gameObject().SetActive(true);
    StartRoutine(FadeIn());
    StartRoutine(Slide(to, pauseWindow));
}

void GameWindowManager::OnExitPause() {
    if (!AlphaPanel || !pauseWindow || !pausePanel) return;
    const Vec3 to = pausePanel->gameObject().transform().position();
    StartRoutine(FadeOut());
    StartRoutine(Slide(to, pauseWindow));
}

Routine GameWindowManager::FadeIn() {
    AlphaPanel->color.a = 0;
    float i = 0;
    for (;;) {
        co_await WaitFrame();
        i += 2 * time().deltaTime();
        // Alpha grows by 2 per second, so the fade takes about a quarter second. With 0.1 s frames
        // it goes 0.2, 0.4, then stops at 0.6 without writing it.
        if (i > 0.5f) break;
        AlphaPanel->color.a = i;
    }
}

Routine GameWindowManager::FadeOut() {
    AlphaPanel->color.a = 0.5f;
    float i = 0.5f;
    for (;;) {
        co_await WaitFrame();
        i -= 2 * time().deltaTime();
        if (i < 0) {
            AlphaPanel->gameObject().SetActive(false);
            break;
        }
        AlphaPanel->color.a = i;
    }
}

Routine GameWindowManager::Slide(Vec3 to, Image* window) {
    co_await engine().tweens().Move(window->gameObject(), to, kSlideTime + time().deltaTime(), true);
}

}  // namespace vaults
