/*
 * Runs the settings window through one session: open, move the sliders, save, then restore the
 * defaults. Two values are compared at each stage, the volume in the player record and the volume
 * the backend is really playing, which shows what is a preview and what is stored.
 */
#include "profile/OptionsController.h"

#include <gtest/gtest.h>

#include "ProfileFixture.h"
#include "platform/ui/Slider.h"
#include "profile/record/PlayerPrefsManager.h"

namespace vaults {
namespace {

using P = PlayerPrefsManager;

struct OptionsControllerTest : testing::ProfileFixture {
    OptionsControllerTest() {
        build = [this](Scene& s) {
            auto& o = s.CreateObject("SettingsWindow").AddComponent<OptionsController>();
            o.volSlider = &s.CreateObject("MusicSlider").AddComponent<Slider>();
            o.sfxSlider = &s.CreateObject("SfxSlider").AddComponent<Slider>();
            OptionsController* c = &o;
            ButtonAt(s, "OptionsSaveButton", [c] { c->Save(); });
            ButtonAt(s, "OptionsDefaultButton", [c] { c->Set2Default(); });
        };
        // The two volumes differ, so sliders wired to each other's setting would be noticed on
        // opening.
        P::SetMasterVolume(0.8f);
        P::SetSfxVolume(0.6f);
    }
    Slider& SliderOf(const char* name) { return *run.Find(name)->GetComponent<Slider>(); }
    // Asks the backend for the volume of the music source, using the source's address as its key.
    float Heard() { return run.backend().VolumeOf(reinterpret_cast<Backend::SourceKey>(music)); }
};

TEST_F(OptionsControllerTest, SlidersPreviewSaveAndDefault) {
    music->clip = &clickClip;
    // Looping keeps the music playing through all the frames in which its volume is read.
    music->loop = true;
    music->Play();
    Open();
    EXPECT_FLOAT_EQ(SliderOf("MusicSlider").value(), 0.8f);
    EXPECT_FLOAT_EQ(SliderOf("SfxSlider").value(), 0.6f);

    // Moving the music slider is heard at once and saved only on Save.
    SliderOf("MusicSlider").SetValue(0.3f);
    SliderOf("SfxSlider").SetValue(0.2f);
    // A frame has to run before the backend is asked for the new volume.
    run.Step();
    EXPECT_FLOAT_EQ(Heard(), 0.3f);
    EXPECT_FLOAT_EQ(P::GetMasterVolume(), 0.8f);
    EXPECT_FLOAT_EQ(P::GetSfxVolume(), 0.6f);
    run.Tap("OptionsSaveButton");
    EXPECT_FLOAT_EQ(P::GetMasterVolume(), 0.3f);
    EXPECT_FLOAT_EQ(P::GetSfxVolume(), 0.2f);

    // The defaults reach both the record and the sliders without a further tap on Save.
    run.Tap("OptionsDefaultButton");
    EXPECT_FLOAT_EQ(P::GetMasterVolume(), 0.5f);
    EXPECT_FLOAT_EQ(P::GetSfxVolume(), 0.5f);
    EXPECT_FLOAT_EQ(SliderOf("MusicSlider").value(), 0.5f);
    EXPECT_FLOAT_EQ(SliderOf("SfxSlider").value(), 0.5f);
    EXPECT_TRUE(run.console().Contains("Default Set"));
    run.Step();
    EXPECT_FLOAT_EQ(Heard(), 0.5f);
}

}  // namespace
}  // namespace vaults
