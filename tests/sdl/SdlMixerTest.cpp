#include <SDL.h>
#include <gtest/gtest.h>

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

TEST(SdlMixerTest, SoundSwitchedOffNeverOpens) {
    Console console;
    SdlMixer mixer(console, false);
    mixer.Start();
    EXPECT_FALSE(mixer.open());
    EXPECT_TRUE(console.Contains("Sound is off"));
}

}  // namespace
}  // namespace vaults
