/*
 * Builds an end screen from game.dat: its first line becomes the large result text, the next two
 * form the score line, and the MENU button loads the start scene.
 */
#include "scenes/InterimScenes.h"

#include "menus/LevelManager.h"
#include "platform/core/Engine.h"
#include "platform/storage/TextFile.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "scenes/SceneKit.h"

namespace vaults {

namespace {

SceneObject& Backdrop(SceneKit& kit) {
    kit.ImageAt("Background", nullptr, {540, 960, 0}, 1080, 1920, kit.Art("Sprites/table_felt"));
    SceneObject& canvas = kit.Object("Canvas", nullptr, {0, 0, 0});
    canvas.AddComponent<Canvas>();
    return canvas;
}

}  // namespace

void InterimScenes::BuildEnd(Scene& scene) {
    SceneKit kit(scene);
    SceneObject& canvas = Backdrop(kit);
    auto& level = kit.Object("LevelManager", nullptr, {0, 0, 0}).AddComponent<LevelManager>();
    const auto lines = TextFile::ReadAllLines(scene.engine().persistentDataPath() + "/game.dat");
    // Gives an empty string when the file can't be read or is too short, so a file of two lines
    // still builds the screen, with nothing after the dash.
    auto line = [&](std::size_t i) { return lines && lines->size() > i ? (*lines)[i] : std::string(); };
    kit.LabelAt("Result", &canvas, {540, 700, 0}, 1000, 160, line(0), 110, Color::White(), true);
    kit.LabelAt("Scores", &canvas, {540, 880, 0}, 1000, 100, line(1) + " - " + line(2), 72, Color::FromBytes(255, 214, 92), true);
    Button& menu = kit.ButtonAt("MenuButton", &canvas, {540, 1200, 0}, 480, 150, kit.Art("Sprites/UI/button"), "MENU");
    // The listener runs long after this function has returned, so it holds its own copy of the
    // component's pointer.
    LevelManager* l = &level;
    menu.AddListener([l] { l->LoadLevel("01 Start"); });
}

}  // namespace vaults
