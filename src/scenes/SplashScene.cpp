/*
 * Builds the opening screen with its emblem, title and tagline, and sets up what later scenes rely
 * on: the player's record, the check for an interrupted match, and the music. It finishes with a
 * LevelManager that moves on after a delay.
 */
#include "scenes/SplashScene.h"

#include "menus/LevelManager.h"
#include "menus/MusicManager.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/SceneKit.h"
#include "profile/Init.h"
#include "table/MatchResume.h"

namespace vaults {

void SplashScene::Build(Scene& scene) {
    SceneKit kit(scene);
    Resources& res = scene.engine().resources();
    kit.ImageAt("Background", nullptr, {540, 960, 0}, 1080, 1920, kit.Art("Sprites/table_felt"));
    SceneObject& canvas = kit.Object("Canvas", nullptr, {0, 0, 0});
    canvas.AddComponent<Canvas>();
    kit.ImageAt("Emblem", &canvas, {540, 720, 0}, 300, 420, kit.Art("Sprites/card_back"));
    kit.LabelAt("Title", &canvas, {540, 1060, 0}, 1000, 200, "VAULTS",
                {.size = 170, .color = Color::FromBytes(255, 214, 92), .bold = true});
    kit.LabelAt("Tagline", &canvas, {540, 1200, 0}, 1000, 80, "Capture. Raid. Fill your vault.",
                {.size = 48, .color = Color::FromBytes(236, 226, 196)});

    // First, so the record exists before anything reads it.
    kit.Object("Init", nullptr, {0, 0, 0}).AddComponent<Init>();
    // After the record is there: a killed match's save decides where the splash leads.
    kit.Object("MatchResume", nullptr, {0, 0, 0}).AddComponent<MatchResume>();

    SceneObject& musicObject = kit.Object("Music", nullptr, {0, 0, 0});
    // Two sources on one object, so that a click can sound while the music plays on.
    auto& musicSource = musicObject.AddComponent<AudioSource>();
    auto& clickSource = musicObject.AddComponent<AudioSource>();
    auto& music = musicObject.AddComponent<MusicManager>();
    // Loads music_0 to music_5 in that order. The loop bound must follow the number of clips.
    for (int i = 0; i < 6; ++i) {
        std::string clip = "Audio/music_";
        clip += std::to_string(i);
        music.musicClips.push_back(res.LoadClip(clip));
    }
    music.musicSource = &musicSource;
    music.clickSource = &clickSource;
    music.clips = {res.LoadClip("Audio/click"), res.LoadClip("Audio/error"), res.LoadClip("Audio/success")};

    // The splash has no button, so this delay carries the player on, unless MatchResume leads
    // elsewhere.
    kit.Object("LevelManager", nullptr, {0, 0, 0}).AddComponent<LevelManager>().autoLoadAfter = 2.0f;
}

}  // namespace vaults
