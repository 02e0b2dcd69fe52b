#include "scenes/EndScene.h"

#include "menus/FadeIn.h"
#include "menus/MusicManager.h"
#include "platform/core/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/KeyBindings.h"
#include "platform/ui/SceneTransition.h"
#include "scenes/SceneKit.h"
#include "services/AdPlayer.h"
#include "table/EndGame.h"

namespace vaults {

void EndScene::Build(Scene& scene) {
    SceneKit kit(scene);
    Resources& res = scene.engine().resources();
    const Color gold = Color::FromBytes(255, 214, 92);
    const Color cream = Color::FromBytes(236, 226, 196);

    kit.ImageAt("Background", nullptr, {540, 960, 0}, 1080, 1920, kit.Art("Sprites/table_felt"));
    SceneObject& canvas = kit.Object("Canvas", nullptr, {0, 0, 0});
    canvas.AddComponent<Canvas>();
    SceneObject& panel = kit.ImageAt("ResultPanel", &canvas, {540, 880, 0}, 940, 1160, kit.Art("Sprites/UI/panel")).gameObject();

    SceneObject& controller = kit.Object("EndGame", nullptr, {0, 0, 0});
    auto& end = controller.AddComponent<EndGame>();
    auto& ad = controller.AddComponent<AdPlayer>();
    ad.videoAd = "video";
    auto& transition = controller.AddComponent<SceneTransition>();
    transition.scene = "02 Match";
    transition.duration = 0.5f;

    for (int i = 0; i < 3; ++i) {
        std::string name = "Star";
        name += std::to_string(i);
        const float size = i == 1 ? 190.0f : 150.0f;
        end.stars.push_back(&kit.ImageAt(name, &panel, {340.0f + i * 200, i == 1 ? 400.0f : 430.0f, 0}, size, size, kit.Art("Sprites/Icons/star")));
    }
    end.gameMsg = &kit.LabelAt("Result", &panel, {540, 590, 0}, 860, 140, "", 104, Color::White(), true);
    end.avatars = res.LoadAll("Sprites/Avatars");
    end.avatar = &kit.ImageAt("EndAvatar", &panel, {540, 800, 0}, 220, 220, end.avatars.empty() ? nullptr : end.avatars[0]);
    kit.LabelAt("YouCaption", &panel, {330, 980, 0}, 300, 50, "YOU", 38, cream, true);
    kit.LabelAt("DealerCaption", &panel, {750, 980, 0}, 300, 50, "DEALER", 38, cream, true);
    end.p_score = &kit.LabelAt("PlayerScore", &panel, {330, 1060, 0}, 300, 100, "0", 84, gold, true);
    end.d_score = &kit.LabelAt("DealerScore", &panel, {750, 1060, 0}, 300, 100, "0", 84, gold, true);
    kit.LabelAt("ScoreDash", &panel, {540, 1060, 0}, 80, 100, "-", 84, cream, true);

    EndGame* e = &end;
    Button& replay = kit.ButtonAt("ReplayButton", &canvas, {540, 1370, 0}, 520, 160, kit.Art("Sprites/UI/button"), "PLAY AGAIN", 58);
    replay.AddListener([e] {
        e->PlayClick();
        e->OnButton(0);
    });
    Button& home = kit.ButtonAt("HomeButton", &canvas, {540, 1580, 0}, 520, 140, kit.Art("Sprites/UI/button_blue"), "MENU", 52);
    home.AddListener([e] {
        e->PlayClick();
        e->OnButton(1);
    });

    auto& keys = controller.AddComponent<KeyBindings>();
    keys.Bind({Key::Enter, Key::Space}, replay);
    keys.Bind({Key::Escape, Key::Back}, home);

    Image& fade = kit.ImageAt("FadeOverlay", nullptr, {540, 960, 0}, 1080, 1920, nullptr, Color::Black());
    auto& fadeIn = fade.gameObject().AddComponent<FadeIn>();
    fadeIn.fadePanel = &fade;
    fadeIn.fadeInTime = 0.6f;
}

}  // namespace vaults
