/*
 * Builds the end screen: the felt, the result panel, two choices and a black overlay for the fade.
 * Build puts EndGame on a controller object first; ResultPanel then stores the widgets in it and
 * Choices points the buttons at it, so that component can reach what it has to fill in. Positions
 * come in pairs, for a table of 1080 by 1920 in portrait and 1920 by 1080 in landscape.
 */
#include "scenes/EndScene.h"

#include <string>

#include "menus/FadeIn.h"
#include "menus/MusicManager.h"
#include "platform/core/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/KeyBindings.h"
#include "platform/ui/KeyFocus.h"
#include "platform/ui/SceneKit.h"
#include "platform/ui/SceneTransition.h"
#include "services/AdPlayer.h"
#include "table/EndGame.h"

namespace vaults {

namespace {

const Color kGold = Color::FromBytes(255, 214, 92);
const Color kCream = Color::FromBytes(236, 226, 196);

TextStyle Bold(float size, Color color) { return {.size = size, .color = color, .bold = true}; }
// Portrait comes first; both have the same type, so swapped arguments would still compile.
Place P(Vec3 portrait, Vec3 landscape) { return {portrait, landscape}; }

// In landscape the panel runs across the table: the result over the avatar and both scores in a
// row, the two choices side by side below it.

// The stars, the result, the player's avatar and both scores, on the result panel.
void ResultPanel(SceneKit& kit, SceneObject& panel, EndGame& end) {
    for (int i = 0; i < 3; ++i) {
        std::string name = "Star";
        name += std::to_string(i);
        // The middle star is larger and sits higher, as y grows downwards. In portrait the three
        // stand at x 340, 540 and 740, centred on 540.
        const float size = i == 1 ? 190.0f : 150.0f;
        end.stars.push_back(
            &kit.ImageAt(name, &panel, P({340.0f + i * 200, i == 1 ? 400.0f : 430.0f, 0}, {760.0f + i * 200, i == 1 ? 170.0f : 195.0f, 0}),
                         size, size, kit.Art("Sprites/Icons/star")));
    }
    end.gameMsg = &kit.LabelAt("Result", &panel, P({540, 590, 0}, {960, 345, 0}), 860, 140, "", Bold(104, Color::White()));
    end.unsavedMsg = &kit.LabelAt("ResultUnsaved", &panel, P({540, 672, 0}, {960, 430, 0}), 860, 44, EndGame::kNotSavedYet,
                                  Bold(36, Color::FromBytes(231, 60, 75)));
    // The warning has its text from the start but is built inactive, so it stays out of sight
    // until it is switched on.
    end.unsavedMsg->gameObject().SetActive(false);
    end.avatars = kit.scene().engine().resources().LoadAll("Sprites/Avatars");
    // The avatar list may be empty, and then the image gets no sprite instead of an element that
    // does not exist.
    end.avatar =
        &kit.ImageAt("EndAvatar", &panel, P({540, 800, 0}, {560, 640, 0}), 220, 220, end.avatars.empty() ? nullptr : end.avatars[0]);
    kit.LabelAt("YouCaption", &panel, P({330, 980, 0}, {880, 580, 0}), 300, 50, "YOU", Bold(38, kCream));
    kit.LabelAt("DealerCaption", &panel, P({750, 980, 0}, {1300, 580, 0}), 300, 50, "DEALER", Bold(38, kCream));
    end.p_score = &kit.LabelAt("PlayerScore", &panel, P({330, 1060, 0}, {880, 665, 0}), 300, 100, "0", Bold(84, kGold));
    end.d_score = &kit.LabelAt("DealerScore", &panel, P({750, 1060, 0}, {1300, 665, 0}), 300, 100, "0", Bold(84, kGold));
    kit.LabelAt("ScoreDash", &panel, P({540, 1060, 0}, {1090, 665, 0}), 80, 100, "-", Bold(84, kCream));
}

// Play again and back to the menu, on Enter and Escape too.
void Choices(SceneKit& kit, SceneObject& canvas, SceneObject& controller, EndGame& end) {
    // The listeners copy this pointer and run long after this function has returned, so the
    // EndGame must live as long as the buttons can be pressed.
    EndGame* e = &end;
    // The height is 160 in portrait and 140 in landscape, while the width of 520 serves both.
    Button& replay = kit.ButtonAt("ReplayButton", &canvas, P({540, 1370, 0}, {680, 975, 0}), 520, Extent(160, 140),
                                  kit.Art("Sprites/UI/button"), "PLAY AGAIN", 58);
    replay.AddListener([e] {
        e->PlayClick();
        // The number tells OnButton which choice was made: 0 here, 1 for the menu. The two must
        // stay in step with what it expects.
        e->OnButton(0);
    });
    Button& home =
        kit.ButtonAt("HomeButton", &canvas, P({540, 1580, 0}, {1240, 975, 0}), 520, 140, kit.Art("Sprites/UI/button_blue"), "MENU", 52);
    home.AddListener([e] {
        e->PlayClick();
        e->OnButton(1);
    });

    auto& keys = controller.AddComponent<KeyBindings>();
    // The keys are bound to the buttons themselves, so both must exist by now.
    keys.Bind({Key::Enter, Key::Space}, replay);
    keys.Bind({Key::Escape, Key::Back}, home);
    controller.AddComponent<KeyFocus>().StartOn(replay);
}

}  // namespace

void EndScene::Build(Scene& scene) {
    SceneKit kit(scene);
    const Place centre = P({540, 960, 0}, {960, 540, 0});
    // An Extent holds one side's length in both orientations, not a width and a height: tableW is
    // 1080 upright and 1920 across.
    const Extent tableW(1080, 1920), tableH(1920, 1080);
    kit.ImageAt("Background", nullptr, centre, tableW, tableH, kit.Art("Sprites/table_felt"));
    SceneObject& canvas = kit.Object("Canvas", nullptr, {0, 0, 0});
    canvas.AddComponent<Canvas>();
    SceneObject& panel = kit.ImageAt("ResultPanel", &canvas, P({540, 880, 0}, {960, 465, 0}), Extent(940, 1400), Extent(1160, 830),
                                     kit.Art("Sprites/UI/panel"))
                             .gameObject();

    SceneObject& controller = kit.Object("EndGame", nullptr, {0, 0, 0});
    // This reference is used again after two more components join the same object, so it has to
    // stay valid while they are added.
    auto& end = controller.AddComponent<EndGame>();
    auto& ad = controller.AddComponent<AdPlayer>();
    ad.videoAd = "video";
    auto& transition = controller.AddComponent<SceneTransition>();
    transition.scene = "02 Match";
    transition.duration = 0.5f;

    ResultPanel(kit, panel, end);
    Choices(kit, canvas, controller, end);

    // It has no art, only black, and is as large as the table in either orientation, so no edge is
    // left uncovered. FadeIn sits on the image's own object but is still handed the image to work
    // on.
    Image& fade = kit.ImageAt("FadeOverlay", nullptr, centre, tableW, tableH, nullptr, Color::Black());
    auto& fadeIn = fade.gameObject().AddComponent<FadeIn>();
    fadeIn.fadePanel = &fade;
    fadeIn.fadeInTime = 0.6f;
}

}  // namespace vaults
