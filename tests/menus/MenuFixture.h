/*
 * Builds a complete menu scene on the headless runner for the tests that derive from MenuFixture.
 * Build wires a WindowManager to its windows, dim panels and the menu object; StartMenu loads that
 * scene and runs its first frame. The helpers then find objects by name in the current scene, so
 * tests can call the manager, step time and read positions and colours.
 */
#pragma once
// A main menu of seven parked windows, three dim panels, the object that shakes and one shaker,
// laid out the way the real menu is: windows rest off the table until they are called in.
#include <gtest/gtest.h>

#include <string>

#include "menus/AlphaPanel.h"
#include "menus/ObjectShaker.h"
#include "menus/WindowManager.h"
#include "platform/backend/headless/HeadlessRunner.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"

namespace vaults::testing {

class MenuFixture : public ::testing::Test {
protected:
    static constexpr Vec3 kCentre{540, 960, 0};
    static constexpr Vec3 kMessageCentre{540, 900, 0};
    static constexpr Vec3 kLeftPark{-600, 960, 0};
    static constexpr Vec3 kRightPark{1680, 960, 0};
    static constexpr Vec3 kBelowPark{540, 2900, 0};
    static constexpr Vec3 kTopPark{540, -1100, 0};
    static constexpr float kFrame = 1.0f / 60.0f;

    // Build reads this while the scene loads, so a test that wants no shaker clears it before
    // StartMenu.
    bool withShaker = true;
    // Build runs again at every load, so each StartMenu gives fresh objects, back in their parked
    // places.
    HeadlessRunner run{[this](Engine& e) { e.RegisterScene("Menu", [this](Scene& s) { Build(s); }); }};

    void Build(Scene& s) {
        // Returns a reference to the component, since the manager's fields keep its address.
        // Without a parent the object stands at the top of the scene.
        auto image = [&](const std::string& name, Vec3 pos, Color color = Color::White(), SceneObject* parent = nullptr) -> Image& {
            SceneObject& o = s.CreateObject(name, parent);
            o.transform().SetPosition(pos);
            o.transform().SetSize(900, 1200);
            auto& img = o.AddComponent<Image>();
            img.color = color;
            return img;
        };
        SceneObject& menu = image("MainMenu", kCentre).gameObject();
        if (withShaker) s.CreateObject("Shaker").AddComponent<ObjectShaker>();

        auto& wm = s.CreateObject("WindowManager").AddComponent<WindowManager>();
        wm.gameObj = &menu;
        wm.settingsWinPanel = &image("SettingsWinPanel", kLeftPark);
        wm.scoreboardWinPanel = &image("ScoreboardWinPanel", kRightPark);
        wm.belowPanel = &image("BelowPanel", kBelowPark);
        // Three different channels, so a fade that touched more than the alpha would show.
        const Color dim{0.1f, 0.2f, 0.3f, 1.0f};
        wm.AlphaPanel = &image("AlphaPanel", kCentre, dim);
        wm.AlphaPanel->gameObject().AddComponent<AlphaPanel>();
        // Sits 60 units higher than the other dim panels, so a test can tell which panel a window
        // slid to.
        wm.AlphaPanel2 = &image("AlphaPanel2", kMessageCentre, dim);
        wm.AlphaPanel2->gameObject().AddComponent<AlphaPanel>();
        wm.settingsWindow = &image("SettingsWindow", kLeftPark);
        wm.profileWindow = &image("ProfileWindow", kLeftPark);
        wm.scoreboardWindow = &image("ScoreboardWindow", kRightPark);
        wm.betWindow = &image("BetWindow", kRightPark);
        wm.dailyRewWindow = &image("DailyRewardWindow", kBelowPark);
        wm.rewardWindow = &image("RewardWindow", kBelowPark);
        SceneObject& msg = s.CreateObject("RewardMessage", &wm.rewardWindow->gameObject());
        wm.rewardMsg = &msg.AddComponent<Label>();
        wm.howToPlayWinPanel = &image("HowToPlayWinPanel", kTopPark);
        wm.AlphaPanel3 = &image("AlphaPanel3", kCentre, dim);
        wm.AlphaPanel3->gameObject().AddComponent<AlphaPanel>();
        wm.howToPlayWindow = &image("HowToPlayWindow", kTopPark);

        // What a player taps: a menu button opens, the window's own button closes.
        auto button = [&](const std::string& name, Vec3 pos, SceneObject* parent, void (WindowManager::*op)()) {
            // The listener runs long after Build has returned: op is copied into it, and wm refers
            // to the component in the scene, not to a local object.
            SceneObject& o = s.CreateObject(name, parent);
            o.transform().SetPosition(pos);
            o.transform().SetSize(200, 120);
            o.AddComponent<Image>();
            o.AddComponent<Button>().AddListener([&wm, op] { (wm.*op)(); });
        };
        button("SettingsButton", {100, 100, 0}, &menu, &WindowManager::OnFocusSettings);
        // Parked at (-200, 410), off the screen. As the window's child it travels 1140 to the
        // right with it and comes to rest at (940, 410), where it can be tapped.
        button("SettingsCloseButton", kLeftPark + Vec3{400, -550, 0}, &wm.settingsWindow->gameObject(), &WindowManager::OnExitSettings);
    }

    // A failed ASSERT leaves only this helper; the calling test goes on.
    void StartMenu() {
        ASSERT_TRUE(run.Start("Menu"));
        run.Step(kFrame);
    }
    // Looked up on every call, because a reference kept across StartMenu would point into the old
    // scene.
    WindowManager& wm() { return *run.scene()->FindObjectOfType<WindowManager>(); }
    ObjectShaker& shaker() { return *run.scene()->FindObjectOfType<ObjectShaker>(); }
    // The name must exist in the scene, since the result is dereferenced unchecked.
    SceneObject& Obj(const std::string& name) { return *run.scene()->FindIncludingInactive(name); }
    Vec3 Pos(const std::string& name) { return Obj(name).transform().position(); }
    Image& Img(const std::string& name) { return *Obj(name).GetComponent<Image>(); }
};

}  // namespace vaults::testing
