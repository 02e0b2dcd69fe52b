/*
 * Plays a run of scenes on the headless backend and reads its list of plays to see what
 * MusicManager started, at which volume and whether looped. Preferences live in an in-memory
 * store, so volumes set by a test touch no saved settings. The last test covers LevelManager:
 * timed loading of the next scene, loading by name and quitting.
 */
#include <gtest/gtest.h>

#include "menus/LevelManager.h"
#include "menus/MusicManager.h"
#include "platform/audio/AudioSource.h"
#include "platform/backend/headless/HeadlessRunner.h"
#include "platform/storage/PlayerPrefs.h"
#include "platform/storage/PreferencesStore.h"
#include "profile/record/PlayerPrefsManager.h"
#include "support/MusicObject.h"

namespace vaults {
namespace {

using P = PlayerPrefsManager;

// Five scenes; the first holds the music; scene 2 has no clip of its own.
struct SceneMusicTest : ::testing::Test {
    PreferencesStore store;
    // The comma opens the store before Install receives it. store must stay declared above
    // install, because members are built in that order and destroyed in reverse.
    PlayerPrefs::Install install{(store.OpenInMemory(), store)};
    // The last number is the length in seconds. The scene takes pointers to these elements, so the
    // vector must not grow afterwards.
    std::vector<AudioClip> clips{{"m0", "", 3},   {"m1", "", 16},      {"m2", "", 16},      {"m3", "", 4},        {"win", "", 3},
                                 {"loss", "", 3}, {"click", "", 0.1f}, {"error", "", 0.2f}, {"success", "", 0.3f}};
    // Read when S0 is built; a change takes effect at the next Start("S0").
    float autoLoad = 0;
    HeadlessRunner run{[this](Engine& e) {
        e.RegisterScene("S0", [this](Scene& s) {
            // The first list is indexed by scene, with null for scene 2; places 4 and 5 hold the
            // end tunes. The second holds the click, error and success tones.
            testing::AddMusicObject(s, {&clips[0], &clips[1], nullptr, &clips[3], &clips[4], &clips[5]}, {&clips[6], &clips[7], &clips[8]});
            s.CreateObject("Level").AddComponent<LevelManager>().autoLoadAfter = autoLoad;
        });
        // Registration order gives the build index, so S3 has index 3.
        for (const char* name : {"S1", "S2", "S3"})
            e.RegisterScene(name, [](Scene& s) { s.CreateObject("Level").AddComponent<LevelManager>(); });
    }};
    AudioSource& music() { return *MusicManager::m_manager->musicSource; }
    // The backend files plays under the source's address.
    Backend::SourceKey key(const AudioSource& a) { return reinterpret_cast<Backend::SourceKey>(&a); }
    std::vector<HeadlessBackend::Play> PlaysOf(const AudioSource& a) {
        std::vector<HeadlessBackend::Play> out;
        for (const auto& p : run.backend().plays())
            if (p.source == key(a)) out.push_back(p);
        return out;
    }
    // Runs one frame after the request, so the new scene is in place when a test looks.
    void Load(const char* name) {
        run.engine().LoadScene(name);
        run.Step();
    }
};

TEST_F(SceneMusicTest, EachSceneStartsItsMusicWithItsLoopSetting) {
    P::SetMasterVolume(0.7f);
    run.Start("S0");
    Load("S1");
    Load("S2");  // no clip: the menu music goes on
    Load("S1");  // the same scene again restarts its music
    Load("S3");
    const auto plays = PlaysOf(music());
    // Five scenes were loaded but only four plays started: S2 added none.
    ASSERT_EQ(plays.size(), 4u);
    EXPECT_EQ(plays[0].clip, "m0");
    EXPECT_FALSE(plays[0].loop);
    EXPECT_EQ(plays[1].clip, "m1");
    EXPECT_TRUE(plays[1].loop);
    EXPECT_FLOAT_EQ(plays[1].volume, 0.7f);
    EXPECT_EQ(plays[2].clip, "m1");
    EXPECT_EQ(plays[3].clip, "m3");
    EXPECT_FALSE(plays[3].loop);
    EXPECT_TRUE(run.console().Contains("Enabled Music Loop1"));
    EXPECT_TRUE(run.console().Contains("Disabled Music Loop"));
    // m3 lasts 4 s and doesn't loop, so it has ended after 4.5 s.
    run.RunFor(4.5);
    EXPECT_FALSE(music().isPlaying());  // scene 3's music plays once
}

TEST_F(SceneMusicTest, TonesAndTheEndTuneFollowTheEffectsVolume) {
    P::SetMasterVolume(1.0f);
    P::SetSfxVolume(0.0f);
    run.Start("S0");
    // 4 picks "win" from the music list. It plays at the effects volume, 0, though the master
    // volume is 1.
    MusicManager::PlayEndGame(4);
    EXPECT_EQ(PlaysOf(music()).back().clip, "win");
    EXPECT_FLOAT_EQ(PlaysOf(music()).back().volume, 0.0f);
    P::SetSfxVolume(0.5f);
    MusicManager::PlayClick();
    MusicManager::PlayErrorTone();
    MusicManager::PlaySuccessTone();
    const auto tones = PlaysOf(*MusicManager::m_manager->clickSource);
    ASSERT_EQ(tones.size(), 3u);
    EXPECT_EQ(tones[0].clip, "click");
    EXPECT_EQ(tones[1].clip, "error");
    EXPECT_EQ(tones[2].clip, "success");
    EXPECT_FLOAT_EQ(tones[2].volume, 0.5f);
}

TEST_F(SceneMusicTest, AutomaticLoadingByBuildOrder) {
    run.Start("S0");
    run.RunFor(5);
    EXPECT_EQ(run.scene()->name(), "S0");
    EXPECT_TRUE(run.console().Contains("AutoLoadNextLevel Disabled"));

    autoLoad = 2.0f;
    run.Start("S0");
    // Just short of the 2 s delay; the next 0.2 s crosses it.
    run.RunFor(1.9);
    EXPECT_EQ(run.scene()->name(), "S0");
    run.RunFor(0.2);
    EXPECT_EQ(run.scene()->name(), "S1");
    // S1's own LevelManager was given no delay, so the chain stops here.
    run.RunFor(5);
    EXPECT_EQ(run.scene()->name(), "S1");  // once
    run.scene()->FindObjectOfType<LevelManager>()->LoadLevel("S3");
    run.Step();
    EXPECT_TRUE(run.console().Contains("Request to load : S3"));
    EXPECT_EQ(run.scene()->buildIndex(), 3);
    run.scene()->FindObjectOfType<LevelManager>()->QuitRequest();
    EXPECT_TRUE(run.engine().quitRequested());
    EXPECT_TRUE(run.console().Contains("Request to quit"));
}

}  // namespace
}  // namespace vaults
