/*
 * Slides menu windows in and out while a dim panel fades beside them. The handlers that show a
 * window go through Open and those that dismiss one go through Close, each naming the window, its
 * dim panel and, for closing, the parking panel it returns to. Both only check their pointers and
 * start routines, so the motion carries on over later frames after they have returned.
 */
#include "menus/WindowManager.h"

#include "menus/ObjectShaker.h"
#include "platform/core/Engine.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"

namespace vaults {

namespace {

// Replaces the alpha alone, so a panel keeps its own tint through a fade.
void SetAlpha(Image& panel, Color base, float alpha) { panel.color = Color{base.r, base.g, base.b, alpha}; }

}  // namespace

void WindowManager::OnFocusSettings() { Open(AlphaPanel, settingsWindow, "settings"); }
void WindowManager::OnFocusProfile() { Open(AlphaPanel, profileWindow, "profile"); }
void WindowManager::OnFocusScoreboard() { Open(AlphaPanel, scoreboardWindow, "scoreboard"); }
void WindowManager::LoadBetWindow() { Open(AlphaPanel, betWindow, "bet"); }
void WindowManager::LoadDailyRewardWindow() { Open(AlphaPanel, dailyRewWindow, "daily reward"); }

void WindowManager::LoadRewardWindow(const std::string& msg) {
    // The text is set before Open checks its panels, so it changes even if the window then stays
    // put.
    if (rewardMsg) rewardMsg->text = msg;
    Open(AlphaPanel2, rewardWindow, "reward message");
}

void WindowManager::OnFocusHowToPlay() {
    if (howToPlayShown_) {
        console().Log("WindowManager: How to play is already open; the press is ignored");
        return;
    }
    // Takes Open's result, so a failed attempt leaves the flag false and the next press tries
    // again.
    howToPlayShown_ = Open(AlphaPanel3, howToPlayWindow, "how to play");
}

void WindowManager::OnExitSettings() { Close(AlphaPanel, settingsWindow, settingsWinPanel, "settings"); }
void WindowManager::OnExitProfile() { Close(AlphaPanel, profileWindow, settingsWinPanel, "profile"); }
void WindowManager::OnExitScoreboard() { Close(AlphaPanel, scoreboardWindow, scoreboardWinPanel, "scoreboard"); }
void WindowManager::ExitBetWindow() { Close(AlphaPanel, betWindow, scoreboardWinPanel, "bet"); }
void WindowManager::ExitDailyRewardWindow() { Close(AlphaPanel, dailyRewWindow, belowPanel, "daily reward"); }
void WindowManager::ExitRewardWindow() { Close(AlphaPanel2, rewardWindow, belowPanel, "reward message"); }

void WindowManager::OnExitHowToPlay() {
    if (!howToPlayShown_) {
        console().Log("WindowManager: How to play is not open; the press is ignored");
        return;
    }
    // The flag is cleared only if the close began; otherwise the window still counts as open and
    // can be closed later.
    if (Close(AlphaPanel3, howToPlayWindow, howToPlayWinPanel, "how to play")) howToPlayShown_ = false;
}

bool WindowManager::Open(Image* dim, Image* window, const char* what) {
    // Checked before anything starts, so a missing panel never leaves a dim without its window.
    if (!dim || !window) {
        std::string why = "WindowManager: the ";
        why += what;
        why += " window or its dim panel is not set; it stays where it is";
        console().Error(why);
        return false;
    }
    const Vec3 to = dim->gameObject().transform().position();
    // A finished FadeOut leaves the panel inactive, so it must be switched on or the fade would
    // not be seen.
    dim->gameObject().SetActive(true);
    StartRoutine(FadeIn(dim));
    StartRoutine(Slide(to, window));
    return true;
}

bool WindowManager::Close(Image* dim, Image* window, Image* parking, const char* what) {
    if (!dim || !window || !parking) {
        std::string why = "WindowManager: the ";
        why += what;
        why += " window, its dim panel or its parking panel is not set; it stays where it is";
        console().Error(why);
        return false;
    }
    const Vec3 to = parking->gameObject().transform().position();
    StartRoutine(FadeOut(dim));
    StartRoutine(Slide(to, window));
    // The shaker drops requests while it is busy, so closing a second window during a shake adds
    // no other.
    ObjectShaker::Shake(gameObj);
    return true;
}

Routine WindowManager::FadeIn(Image* panel) {
    const Color currentColor = panel->color;
    float i = 0;
    SetAlpha(*panel, currentColor, i);
    co_await WaitFrame();
    for (;;) {
        // Scaled by frame time, so the fade takes about as long at any frame rate: at a speed of
        // 2, a 0.1 s frame would add 0.2.
        i += kFadeSpeed * time().deltaTime();
        if (i > kMaxDim) break;  // the step past the limit is not shown
        SetAlpha(*panel, currentColor, i);
        co_await WaitFrame();
    }
}

Routine WindowManager::FadeOut(Image* panel) {
    const Color currentColor = panel->color;
    float i = kMaxDim;
    SetAlpha(*panel, currentColor, i);
    co_await WaitFrame();
    for (;;) {
        i -= kFadeSpeed * time().deltaTime();
        if (i < 0) {
            // Switched off only once the alpha would pass below 0, so the panel stays active for
            // the whole fade.
            panel->gameObject().SetActive(false);
            break;
        }
        SetAlpha(*panel, currentColor, i);
        co_await WaitFrame();
    }
}

// The target is taken by value because the routine outlives the local in Open or Close that it
// came from.
Routine WindowManager::Slide(Vec3 to, Image* window) {
    co_await engine().tweens().Move(window->gameObject(), to, time().deltaTime() + kSlideTime, true);
}

}  // namespace vaults
