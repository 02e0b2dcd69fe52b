#pragma once
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Vec3.h"

namespace vaults {

class Image;
class Label;
class SceneObject;

// Brings the main menu's windows in over a dim panel and parks them again. The windows
// stay in the scene all the time; nothing records which one is open.
class WindowManager : public ComponentBase<WindowManager> {
public:
    Image* settingsWindow = nullptr;
    Image* settingsWinPanel = nullptr;  // parking place of the settings and profile windows
    Image* profileWindow = nullptr;
    Image* scoreboardWinPanel = nullptr;  // parking place of the scoreboard and bet windows
    Image* scoreboardWindow = nullptr;
    Image* AlphaPanel = nullptr;   // dim panel behind every window but the reward message
    Image* AlphaPanel2 = nullptr;  // dim panel of the reward message window
    Image* betWindow = nullptr;
    Image* rewardWindow = nullptr;
    Image* belowPanel = nullptr;  // parking place of the daily reward and reward message windows
    Label* rewardMsg = nullptr;
    Image* dailyRewWindow = nullptr;
    SceneObject* gameObj = nullptr;  // shaken after every close
    Image* howToPlayWindow = nullptr;
    Image* howToPlayWinPanel = nullptr;  // parking place of the how-to-play window
    Image* AlphaPanel3 = nullptr;        // dim panel of the how-to-play window

    static constexpr float kMaxDim = 0.4f;
    static constexpr float kFadeSpeed = 2.0f;  // alpha per second
    static constexpr float kSlideTime = 0.4f;

    void OnFocusSettings();
    void OnFocusProfile();
    void OnFocusScoreboard();
    void LoadBetWindow();
    void LoadDailyRewardWindow();
    void LoadRewardWindow(const std::string& msg);
    // A press while the window is in or on its way in is ignored, so a double tap opens it once.
    void OnFocusHowToPlay();

    void OnExitSettings();
    void OnExitProfile();
    void OnExitScoreboard();
    void ExitBetWindow();
    void ExitDailyRewardWindow();
    void ExitRewardWindow();
    void OnExitHowToPlay();
    bool howToPlayShown() const { return howToPlayShown_; }

private:
    // False, with a log line, when the window or one of its panels is not set.
    bool Open(Image* dim, Image* window, const char* what);
    bool Close(Image* dim, Image* window, Image* parking, const char* what);
    Routine FadeIn(Image* panel);
    Routine FadeOut(Image* panel);
    Routine Slide(Vec3 to, Image* window);

    bool howToPlayShown_ = false;
};

}  // namespace vaults
