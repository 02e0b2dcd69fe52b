#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/core/AudioClip.h"
#include "platform/backend/sdl/MixerLibrary.h"
#include "platform/backend/sdl/SdlMixer.h"
#include "platform/core/Console.h"

namespace vaults {
namespace {

TEST(MixerLibraryTest, EveryFunctionIsFoundOrTheReasonIsGiven) {
    std::string error;
    auto lib = MixerLibrary::Load(error);
    ASSERT_TRUE(lib) << error;
    EXPECT_TRUE(error.empty());
    EXPECT_FALSE(MixerLibrary::Load("libvaults-no-such-mixer.so", error));
    EXPECT_NE(error.find("SDL_mixer could not be loaded"), std::string::npos) << error;
}

// The device opens on a worker once asked to; what was played before then is settled when it is open.
TEST(SdlMixerTest, PlaysAskedForWhileTheDeviceOpensAreSettledOnceItIsOpen) {
    Console console;
    SdlMixer mixer(console);
    const AudioClip tune{"tune", "", 60.0f}, blip{"blip", "", 0.5f};
    mixer.SetNow(10);
    mixer.Play(1, tune, 1, true);   // loops: plays on
    mixer.Play(2, tune, 1, true);   // stopped before the device opens
    mixer.Play(3, blip, 1, false);  // over before the device opens
    mixer.Play(4, tune, 0.5f, false);
    mixer.Stop(2);
    mixer.Pause(true);
    mixer.SetNow(11);
    for (int s = 1; s <= 4; ++s) EXPECT_EQ(mixer.IsPlaying(s), s != 2 && s != 3) << "source " << s;
    mixer.Pause(false);
    const bool open = mixer.open();
    mixer.SetNow(12);
    EXPECT_TRUE(mixer.IsPlaying(1));
    EXPECT_FALSE(mixer.IsPlaying(2));
    EXPECT_FALSE(mixer.IsPlaying(3));
    EXPECT_TRUE(mixer.IsPlaying(4));
    if (!open) {
        EXPECT_TRUE(console.Contains("Sound could not be opened")) << "a closed device is told";
    }
}

// A decoded tune is megabytes: the one a source played before goes when it moves on to another,
// unless another source still plays it; short effects stay, played again and again.
TEST(SdlMixerTest, ATuneIsHeldOnlyWhileASourceHasIt) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    Console console;
    SdlMixer mixer(console);
    if (!mixer.open()) GTEST_SKIP() << "no mixer here";
    const std::string audio = std::string(VAULTS_ASSETS_DIR) + "/Audio/";
    const AudioClip splash{"music_0", audio + "music_0.ogg", 3}, menu{"music_1", audio + "music_1.ogg", 16},
        click{"click", audio + "click.ogg", 0.06f}, pop{"pop", audio + "pop.ogg", 0.1f};
    double now = 0;
    // Frames until the clips asked for are read (on the mixer's worker).
    auto settle = [&] {
        for (int i = 0; i < 2000 && mixer.reading(); ++i) {
            SDL_Delay(1);
            mixer.SetNow(now += 0.01);
        }
        EXPECT_FALSE(mixer.reading());
    };
    struct Step {
        SdlMixer::SourceKey source;
        const AudioClip& clip;
        std::size_t held;  // after it
    };
    // clang-format off
    const Step steps[] = {
        {1, splash, 1},
        {1, menu, 1},   // the splash's tune goes
        {2, click, 2},
        {2, pop, 3},    // effects stay
        {3, menu, 3},   // two sources on one tune
        {1, splash, 4},
        {1, click, 3},  // the splash's tune goes, the menu's plays on for source 3
    };
    // clang-format on
    for (const Step& step : steps) {
        mixer.Play(step.source, step.clip, 1, step.clip.length >= SdlMixer::kTuneSeconds);
        settle();
        EXPECT_EQ(mixer.clipsHeld(), step.held) << step.clip.name << " on source " << step.source;
    }
    EXPECT_TRUE(mixer.IsPlaying(3));
}

TEST(SdlMixerTest, SoundSwitchedOffNeverOpens) {
    Console console;
    SdlMixer mixer(console, false);
    mixer.Start();
    EXPECT_FALSE(mixer.open());
    EXPECT_TRUE(console.Contains("Sound is off"));
}

}  // namespace
}  // namespace vaults
